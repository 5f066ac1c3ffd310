/*
 * Shows the processing stage as a row made of an animated busy brand mark and a shimmering status
 * line. The constructor builds the row once and links the mark's ball to the state's mode. The
 * owner then pushes each new status through setStatus. That method cross-fades through the replace
 * transition and resizes the label so the surrounding layout follows the line's width.
 */
#include "ui/pill/PillProcessingContent.h"

#include "core/AppState.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ShimmerText.h"

#include <QHBoxLayout>

namespace nolvea {

PillProcessingContent::PillProcessingContent(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    BrandMarkInputs mark;
    mark.level = 0.15;
    // The ball is set from the mode here and kept in step by the modeChanged connection below.
    mark.ball = state.mode() == VoiceMode::agent;
    mark.animated = true;
    mark.busy = true;
    m_mark = new BrandMark(mark);
    m_mark->setFixedSize(34, 26);
    m_mark->setAccessibleName(QStringLiteral("Processando"));
    row->addWidget(m_mark);
    QFont f;
    BrandFont::setPixels(f, 13);
    f.setWeight(QFont::Medium);
    m_status = new ShimmerText({}, f, Qt::white);
    row->addWidget(m_status);
    // A new status is a new line: the old one blurs away as the new one blurs in.
    m_replace = new ReplaceTransition(m_status, Theme::snappy(), &Transitions::blurReplace);
    connect(&state, &AppState::modeChanged, this,
            [this] { m_mark->setBall(m_state.mode() == VoiceMode::agent); });
}

void PillProcessingContent::setStatus(const QString& text) {
    // Repeating the same text does nothing, so no transition replays.
    if (text == m_status->text()) return;
    // The first status appears without a transition, since there is no old line to blur away. The
    // transition is told before setText, while the old line still shows.
    if (!m_status->text().isEmpty()) m_replace->aboutToChange();
    m_status->setText(text);
    m_status->setAccessibleName(text);
    // Fixing the label to its hint makes the row's width follow the text, and updateGeometry
    // passes the change on to the parent layout.
    m_status->setFixedSize(m_status->sizeHint());
    updateGeometry();
}

} // namespace nolvea

/*
 * Builds one row of the brand mark, a waveform and a right-aligned timer label, all fed from the
 * shared AppState. levelsChanged pushes the newest level to the mark and the whole level list to
 * the waveform. modeChanged switches the mark's ball and the waveform's palette between agent and
 * dictation. updateTimer shows the label only while listeningSince has a value, keeping a single
 * repeating 250 ms task that calls tick. The constructor calls updateTimer once, so later starts
 * and stops of listening reach the label only when it is called again.
 */
#include "ui/pill/PillListeningContent.h"

#include "core/AppState.h"
#include "support/Clock.h"
#include "ui/brand/BrandMark.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/WaveformView.h"
#include "ui/pill/PillPresentation.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nolvea {

namespace {
// Agent mode takes the agent palette; every other mode takes the dictation palette.
const Theme::Palette& paletteFor(VoiceMode mode) {
    return mode == VoiceMode::agent ? Theme::agent() : Theme::dictation();
}
} // namespace

PillListeningContent::PillListeningContent(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    BrandMarkInputs mark;
    mark.ball = state.mode() == VoiceMode::agent;
    mark.animated = true;
    m_mark = new BrandMark(mark);
    m_mark->setFixedSize(34, 26);
    m_mark->setAccessibleName(QStringLiteral("Ouvindo"));
    row->addWidget(m_mark);
    m_waveform = new WaveformView(state.levels(), paletteFor(state.mode()), 3, 2.5, 1);
    // The width follows the waveform's own size hint; the height of 26 matches the mark's, so the
    // row keeps one height.
    m_waveform->setFixedSize(m_waveform->sizeHint().width(), 26);
    m_waveform->setAccessibleName(QStringLiteral("Nível do microfone"));
    row->addWidget(m_waveform);
    m_timer = new QLabel;
    m_timer->setTextFormat(Qt::PlainText);
    m_timer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timer->setFixedWidth(32);
    QFont f = m_timer->font();
    BrandFont::setPixels(f, 12);
    f.setWeight(QFont::Medium);
    m_timer->setFont(f);
    QPalette pal = m_timer->palette();
    pal.setColor(QPalette::WindowText, GlassInk::secondary());
    m_timer->setPalette(pal);
    row->addWidget(m_timer);

    connect(&state, &AppState::levelsChanged, this, &PillListeningContent::levelsChanged);
    connect(&state, &AppState::modeChanged, this, &PillListeningContent::modeChanged);
    // Syncs the mark and waveform with the current levels before any signal arrives.
    levelsChanged();
    updateTimer();
}

PillListeningContent::~PillListeningContent() = default;

void PillListeningContent::levelsChanged() {
    const QList<float>& levels = m_state.levels();
    // An empty level list sets the mark to 0; otherwise the last, newest sample drives it.
    m_mark->setLevel(levels.isEmpty() ? 0 : levels.last());
    m_waveform->setLevels(levels);
}

void PillListeningContent::modeChanged() {
    m_mark->setBall(m_state.mode() == VoiceMode::agent);
    m_waveform->setPalette(paletteFor(m_state.mode()));
}

void PillListeningContent::updateTimer() {
    const bool shows = m_state.listeningSince().has_value();
    m_timer->setVisible(shows);
    // Hiding also drops the ticker, so no repeating task outlives listening.
    if (!shows) {
        m_ticker.reset();
        return;
    }
    // Ticking at once shows the elapsed time now, not 250 ms later.
    tick();
    // An existing ticker is kept, so calling updateTimer again while listening neither restarts
    // nor duplicates it.
    if (!m_ticker)
        m_ticker =
            Clock::shared().schedule(std::chrono::milliseconds(250), true, [this] { tick(); });
}

void PillListeningContent::tick() {
    // Guards a tick that fires after listening ended but before updateTimer dropped the ticker.
    if (!m_state.listeningSince()) return;
    // Elapsed time from the start to the clock's now, e.g. a start 1500 ms ago gives 1500.
    const qint64 ms = m_state.listeningSince()->msecsTo(Clock::shared().now());
    m_timer->setText(PillPresentation::timerText(std::chrono::milliseconds(ms)));
}

} // namespace nolvea

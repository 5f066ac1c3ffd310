/*
 * Builds the answer card as a column of two rows: first the reply beside its badge, then the hint
 * with the copy and close buttons. The hint follows the hotkey setting through
 * AppSettings::hotkeyChanged, and closing goes through the controller. Copying keeps the markdown
 * source, and the button switches to its copied look, animated only the first time.
 */
#include "ui/shared/AnswerCard.h"

#include "core/AppSettings.h"
#include "speech/VoiceController.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/kit/widgets/SymbolBadge.h"
#include "ui/kit/widgets/ThinScrollBar.h"
#include "ui/shared/AnswerCardRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nolvea {

AnswerCard::AnswerCard(QString text, ControllerAccess controller, AppSettings& settings,
                       QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_controller(std::move(controller))
    , m_settings(settings) {
    setAccessibleName(QStringLiteral("Resposta"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addLayout(buildAnswer());
    column->addLayout(buildActions());

    // Fills the hint before any hotkey change arrives; buildActions must already have run so that
    // m_hint exists.
    updateHint();
    connect(&m_settings, &AppSettings::hotkeyChanged, this, &AnswerCard::updateHint);
}

// The sparkle badge beside the styled reply, scrolling when long.
QLayout* AnswerCard::buildAnswer() {
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* badge = new SymbolBadge(
        {QStringLiteral("sparkles"), 34, 15, Theme::agent().accent, Theme::agent().glassTint},
        this);
    badge->setAccessibleName(QStringLiteral("Assistente"));
    top->addWidget(badge, 0, Qt::AlignTop);

    // Created without a parent; the scroll area or the row layout gives it one when it is placed.
    m_answer = new MarkdownText(m_text);
    QFont f = m_answer->font();
    BrandFont::setPixels(f, 14);
    m_answer->setFont(f);
    QPalette pal = m_answer->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_answer->setPalette(pal);
    m_answer->setLinkColor(Theme::agent().accent.lighter(130));
    m_answer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Decided once, from the text given at construction. At 420 graphemes or more the reply sits
    // in a clear scroll area 240 pixels high; below that, it goes into the row directly.
    if (scrolls()) {
        auto* scroll =
            ThinScrollBar::clearArea(m_answer, Qt::white, AnswerCardRules::kScrollHeight);
        scroll->setAccessibleName(QStringLiteral("Resposta completa"));
        top->addWidget(scroll, 1);
    } else {
        top->addWidget(m_answer, 1);
    }
    return top;
}

// How to reply, then the copy and close buttons.
QLayout* AnswerCard::buildActions() {
    auto* bottom = new QHBoxLayout;
    m_hint = new QLabel;
    m_hint->setTextFormat(Qt::PlainText);
    QFont hf = m_hint->font();
    BrandFont::setPixels(hf, 11);
    m_hint->setFont(hf);
    QPalette hp = m_hint->palette();
    hp.setColor(QPalette::WindowText, GlassInk::ink(0.45));
    m_hint->setPalette(hp);
    bottom->addWidget(m_hint);
    bottom->addStretch(1);
    // Starts in the uncopied look; copy() switches it for good.
    m_copy = new GlassButton({.title = AnswerCardRules::copyTitle(false),
                              .symbol = AnswerCardRules::copySymbol(false),
                              .symbolFirst = true});
    connect(m_copy, &QAbstractButton::clicked, this, &AnswerCard::copy);
    // "Copiar" gives way to "Copiado": the old label shrinks away as the new one grows in.
    m_copyChange = new ReplaceTransition(m_copy, Theme::snappy(), [](double p) {
        return Transitions::scaleFade(0.7, QPointF(0.5, 0.5), p);
    });
    bottom->addWidget(m_copy);
    m_close = new GlassButton({.symbol = QStringLiteral("xmark")});
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    m_close->setToolTip(QStringLiteral("Fechar"));
    // m_controller is invoked on each click, and dismissAnswer is asked of what it returns.
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_controller().dismissAnswer(); });
    bottom->addWidget(m_close);
    return bottom;
}

bool AnswerCard::scrolls() const {
    return AnswerCardRules::scrolls(m_text);
}

// Rebuilt whole from the current hotkey each time; the label shows it as plain text.
void AnswerCard::updateHint() {
    m_hint->setText(AnswerCardRules::hint(m_settings.hotkey()));
}

void AnswerCard::copy() {
    // The source, markup included: what the model wrote.
    QGuiApplication::clipboard()->setText(m_text);
    // The transition is told before the look changes, so the old label is there to shrink away.
    // Only the first copy plays it; later copies find the button already showing Copiado and
    // change nothing visible.
    if (!m_copied) m_copyChange->aboutToChange();
    m_copied = true;
    m_copy->setLook({.title = AnswerCardRules::copyTitle(true),
                     .symbol = AnswerCardRules::copySymbol(true),
                     .symbolFirst = true});
}

} // namespace nolvea

#include "ui/shared/ConfirmCard.h"

#include "core/AppState.h"
#include "speech/VoiceController.h"
#include "ui/composer/EmailComposerView.h"
#include "ui/kit/motion/Bounce.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/motion/PoseEffect.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/DraftEditor.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/SymbolBadge.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/shared/ConfirmCardRules.h"
#include "ui/shared/OverlayPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace nolvea {

namespace {

bool isReturn(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

ConfirmCard::ConfirmCard(ActionPreview action, AppState& state, ControllerAccess controller,
                         QWidget* parent)
    : ConfirmCard(std::move(action), state, std::move(controller), ConfirmCardStyle::overlay(),
                  parent) {}

ConfirmCard::ConfirmCard(ActionPreview action, AppState& state, ControllerAccess controller,
                         ConfirmCardStyle style, QWidget* parent)
    : QWidget(parent)
    , m_action(std::move(action))
    , m_style(std::move(style))
    , m_state(state)
    , m_controller(std::move(controller)) {
    setAccessibleName(QStringLiteral("Confirmar ação"));
    // It takes the keyboard for its keys when given it, but Tab stops only at its controls.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_style.spacing);
    if (m_action.email) {
        column->addWidget(buildComposer());
        return;
    }
    if (m_style.requestLine && !m_state.lastRequest().isEmpty()) column->addWidget(buildRequest());
    column->addLayout(buildHeader());
    if (m_action.editableKey) column->addWidget(buildEditor());
    column->addLayout(buildActions());
}

// An e-mail is reviewed in the composer, which answers with its own buttons.
QWidget* ConfirmCard::buildComposer() {
    m_composer = new EmailComposerView(
        m_state, {.controller = m_controller,
                  .keysAccepted = [this] { return keysAccepted(); },
                  .alternateLabel = m_action.alternateLabel.value_or(QString()),
                  .answering = [this] { handKeyboardBack(); }});
    return m_composer;
}

// The request the card answers, on one line; a longer one ends in an ellipsis.
QWidget* ConfirmCard::buildRequest() {
    auto* request = new ElidedLabel;
    TextLook{.pixels = 12, .ink = GlassInk::ink(0.5)}.apply(request);
    request->setFullText(m_state.lastRequest().simplified());
    request->setAccessibleDescription(QStringLiteral("Pedido"));
    m_request = request;
    return m_request;
}

// The action's badge beside its title and detail lines.
QLayout* ConfirmCard::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setSpacing(m_style.headerSpacing);
    m_icon = new SymbolBadge({.symbol = m_action.symbol,
                              .side = m_style.badgeSide,
                              .symbolSide = m_style.badgeSymbol,
                              .color = Theme::agent().accent,
                              .tint = m_style.badgeGlass ? Theme::agent().glassTint : QColor(),
                              .outlined = m_style.badgeGlass,
                              .fill = m_style.badgeFill},
                             this);
    m_icon->setAccessibleName(QStringLiteral("Ícone da ação"));
    header->addWidget(m_icon, 0, m_style.requestLine ? Qt::AlignVCenter : Qt::AlignTop);
    m_bounce = new Bounce(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_style.textSpacing);
    m_title =
        TextLook{.pixels = m_style.titlePixels, .weight = QFont::DemiBold, .ink = Qt::white}.label(
            m_action.title);
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_lines = m_style.leadingDetail ? ConfirmCardRules::detailLines(m_action.details)
                                    : ConfirmCardRules::plainDetailLines(m_action.details);
    for (const ConfirmDetailLine& line : m_lines) {
        // Longer text is cut with an ellipsis at its last allowed line.
        auto* label = new ClampedLabel(line.maxLines);
        TextLook{.pixels = m_style.detailPixels,
                 .ink = line.primary ? GlassInk::ink() : GlassInk::secondary()}
            .apply(label);
        label->setFullText(line.text);
        texts->addWidget(label);
        m_details.append(label);
        if (!m_style.detailsRise) continue;
        // Each line rises into place after the one before it, once the card is up.
        auto* effect = new PoseEffect;
        effect->setPose(Transitions::rise(ConfirmCardRules::kDetailRise, 0));
        label->setGraphicsEffect(effect);
    }
    m_driver = new FrameDriver(this, [this](double dt) { return stepEntrance(dt); });
    header->addLayout(texts, 1);
    return header;
}

// The text the action will send, editable before it goes.
QWidget* ConfirmCard::buildEditor() {
    m_editor = new DraftEditor(m_state.draftText(),
                               m_style.returnConfirms ? DraftEditor::SendKey::returnKey
                                                      : DraftEditor::SendKey::ctrlReturn,
                               [this] { approve(); });
    connect(m_editor, &DraftEditor::textEdited, &m_state, &AppState::setDraftText);
    connect(&m_state, &AppState::draftTextChanged, m_editor,
            [this] { m_editor->setText(m_state.draftText()); });
    // The editor's send key also waits out the first moments.
    m_editor->editor()->installEventFilter(this);
    return m_editor;
}

// Cancel, and confirm unless the editor's send button takes its place.
QLayout* ConfirmCard::buildActions() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(m_style.buttonSpacing);
    const bool confirmButton = !m_editor || m_style.confirmBesideEditor;
    if (!confirmButton) {
        m_keyHint = TextLook{.pixels = 11, .ink = GlassInk::secondary()}.label(
            QStringLiteral("Ctrl+⏎ confirma"));
        buttons->addWidget(m_keyHint);
    }
    buttons->addStretch(1);
    m_cancel = new GlassButton({.title = QStringLiteral("Cancelar"),
                                .keyHint = QStringLiteral("esc"),
                                .large = m_style.largeButtons,
                                .focusable = true});
    connect(m_cancel, &QAbstractButton::clicked, this, &ConfirmCard::decline);
    buttons->addWidget(m_cancel);
    // Without a confirm button, approving is the editor's send button or its send key.
    if (confirmButton) {
        m_confirm =
            new GlassButton({.title = QStringLiteral("Confirmar"),
                             .symbol = QStringLiteral("return"),
                             .prominent = m_style.confirmTint.isValid() ? m_style.confirmTint
                                                                        : Theme::agent().accent,
                             .large = m_style.largeButtons,
                             .focusable = true});
        connect(m_confirm, &QAbstractButton::clicked, this, &ConfirmCard::approve);
        buttons->addWidget(m_confirm);
    }
    return buttons;
}

void ConfirmCard::takeFocus() {
    if (m_composer)
        m_composer->takeFocus();
    else if (m_editor)
        m_editor->editor()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

int ConfirmCard::heightForWidth(int width) const {
    const int h = QWidget::heightForWidth(width);
    return m_composer ? std::min(h, m_style.emailMaxHeight) : h;
}

QSize ConfirmCard::sizeHint() const {
    QSize s = QWidget::sizeHint();
    if (m_composer) s.setHeight(std::min(s.height(), m_style.emailMaxHeight));
    return s;
}

void ConfirmCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_shownAt.count() < 0) m_shownAt = Clock::shared().uptime();
    // The entrance plays once, when the card first appears.
    if (m_appeared || m_composer) return;
    m_appeared = true;
    if (FrameClock::shared().reduceMotion()) {
        applyEntrance();
        return;
    }
    m_entrance = 0;
    applyEntrance();
    m_bounce->play();
    m_driver->kick();
}

bool ConfirmCard::stepEntrance(double dt) {
    if (m_entrance < 0) return false;
    m_entrance += dt;
    if (m_entrance >= ConfirmCardRules::entranceDuration(m_lines)) m_entrance = -1;
    applyEntrance();
    return m_entrance >= 0;
}

void ConfirmCard::applyEntrance() {
    if (!m_style.detailsRise) return;
    for (qsizetype i = 0; i < m_details.size(); ++i) {
        const double p =
            m_entrance < 0 ? 1 : ConfirmCardRules::detailProgress(m_lines[i], m_entrance);
        static_cast<PoseEffect*>(m_details[i]->graphicsEffect())
            ->setPose(Transitions::rise(ConfirmCardRules::kDetailRise, p));
    }
}

bool ConfirmCard::keysAccepted() const {
    return m_shownAt.count() >= 0 &&
           ConfirmCardRules::acceptsKeys(m_shownAt, Clock::shared().uptime());
}

void ConfirmCard::approve() {
    handKeyboardBack();
    m_controller().resolveConfirmation(true);
}

void ConfirmCard::decline() {
    handKeyboardBack();
    m_controller().resolveConfirmation(false);
}

// Answered, the card gives the keyboard back at once: the approved action starts as soon as it
// is handed on, and the card leaves with a motion, and a key typed meanwhile belongs to the
// window the person goes back to.
void ConfirmCard::handKeyboardBack() {
    if (auto* panel = qobject_cast<OverlayPanel*>(window()); panel && panel->isKey())
        panel->resignKey();
}

bool ConfirmCard::eventFilter(QObject* watched, QEvent* e) {
    if (m_editor && watched == m_editor->editor() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (m_editor->isSendKey(k) && !keysAccepted()) return true;
    }
    return QWidget::eventFilter(watched, e);
}

void ConfirmCard::keyPressEvent(QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->key() == Qt::Key_Escape) {
        if (keysAccepted()) decline();
        return;
    }
    if (isReturn(e) && (!m_editor || ctrl)) {
        if (keysAccepted()) approve();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The composer goes before the window closes: a recipient half typed in it would otherwise be
// handed, as the window loses the keyboard, to a view in the middle of its teardown.
ConfirmCard::~ConfirmCard() {
    delete m_composer;
}

} // namespace nolvea

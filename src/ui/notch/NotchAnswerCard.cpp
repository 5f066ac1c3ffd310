/*
 * Builds the answer card from the shared AppState and keeps it in step. The constructor lays out
 * the header, answer, reply field and action row, then ties four AppState change signals to
 * refresh(). refresh() rewrites the labels, the markdown and the speech button. Button clicks and
 * a submitted reply are calls into the NotchController and its voice controller. The typed reply
 * text lives in the notch model, not in the card. Symbol changes on the speech and copy buttons go
 * through NotchSymbolSwap wrappers rather than through the buttons themselves.
 */
#include "ui/notch/NotchAnswerCard.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "speech/VoiceController.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/kit/widgets/TextLook.h"
#include "ui/kit/widgets/ThinScrollBar.h"
#include "ui/notch/ConversationTag.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchField.h"
#include "ui/notch/NotchSymbolSwap.h"
#include "ui/notch/NotchTexts.h"
#include "ui/notch/NotchTokens.h"
#include "ui/shared/AnswerCardRules.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nolvea {

NotchAnswerCard::NotchAnswerCard(AppState& state, NotchController& notch, AppSettings& settings,
                                 QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_notch(notch)
    , m_settings(settings)
    , m_conversation(new ConversationTag)
    , m_request(new ElidedLabel)
    , m_answer(new MarkdownText(state.answerText()))
    , m_reply(new NotchField({.glyph = QStringLiteral("arrowshape.turn.up.left.fill"),
                              .pixels = 12,
                              .fill = 0.07,
                              .sendSide = 20}))
    , m_speech(new GlassButton({.symbol = NotchTexts::speechSymbol(state.isSpeaking())}))
    , m_copy(new GlassButton({.title = AnswerCardRules::copyTitle(false),
                              .symbol = AnswerCardRules::copySymbol(false),
                              .symbolFirst = true}))
    , m_newConversation(new GlassButton({.title = QStringLiteral("Nova conversa"),
                                         .symbol = QStringLiteral("plus.bubble"),
                                         .symbolFirst = true}))
    , m_close(new GlassButton({.symbol = QStringLiteral("xmark")}))
    , m_speechSymbol(new NotchSymbolSwap(m_speech))
    , m_copySymbol(new NotchSymbolSwap(m_copy)) {
    setAccessibleName(QStringLiteral("Resposta"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(buildHeader());
    column->addWidget(buildAnswer());
    // buildReply adds nothing to the layout itself, so the field is placed here once its
    // connections are set.
    buildReply();
    column->addWidget(m_reply);
    column->addLayout(buildActions());

    for (auto signal : {&AppState::isSpeakingChanged, &AppState::conversationTurnsChanged,
                        &AppState::lastRequestChanged, &AppState::answerTextChanged})
        connect(&state, signal, this, &NotchAnswerCard::refresh);
    // Applies the current state once, since the signals only report later changes.
    refresh();
}

// The conversation line and the request it answers.
QHBoxLayout* NotchAnswerCard::buildHeader() {
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_conversation->setAccessibleName(QStringLiteral("Conversa"));
    header->addWidget(m_conversation);
    TextLook{.pixels = 12, .ink = GlassInk::ink(0.5)}.apply(m_request);
    m_request->setAccessibleDescription(QStringLiteral("Pedido"));
    header->addWidget(m_request, 1);
    return header;
}

// The styled answer, in a scrolling area when long.
QWidget* NotchAnswerCard::buildAnswer() {
    QFont f = m_answer->font();
    BrandFont::setPixels(f, 14);
    m_answer->setFont(f);
    QPalette ap = m_answer->palette();
    // Near-opaque white: alpha 242 of 255.
    ap.setColor(QPalette::WindowText, QColor(255, 255, 255, 242));
    m_answer->setPalette(ap);
    m_answer->setLinkColor(Theme::agent().accent.lighter(130));
    m_answer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_answer->setAccessibleName(QStringLiteral("Resposta"));
    // Whether the answer scrolls is decided once, from the answer text at build time; refresh()
    // later swaps the markdown but never adds or removes the scroll area.
    m_scrolls = NotchTexts::answerScrolls(m_state.answerText());
    if (!m_scrolls) return m_answer;
    auto* scroll = ThinScrollBar::clearArea(m_answer, Qt::white, NotchTexts::kAnswerScrollHeight);
    scroll->setAccessibleName(QStringLiteral("Resposta completa"));
    return scroll;
}

// The field for a typed follow-up, holding what was typed before.
void NotchAnswerCard::buildReply() {
    showReplyPlaceholder();
    // The field is filled from the model before the textChanged link exists, so the saved reply
    // shows again without being echoed back into the model; after that, every edit is written to
    // the model.
    m_reply->edit()->setText(m_notch.model().replyText());
    connect(m_reply->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notch.model().setReplyText(text); });
    connect(m_reply, &NotchField::submitted, this, &NotchAnswerCard::submitReply);
    // The placeholder is derived from the hotkey setting, so it is set again when the setting
    // changes.
    connect(&m_settings, &AppSettings::hotkeyChanged, this, &NotchAnswerCard::showReplyPlaceholder);
}

void NotchAnswerCard::showReplyPlaceholder() {
    m_reply->setPlaceholder(NotchTexts::replyPlaceholder(m_settings.hotkey()));
}

// Hear again or stop, copy; new conversation and close at the other end.
QHBoxLayout* NotchAnswerCard::buildActions() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Speech is toggled through the voice controller; the button's look follows back through
    // isSpeakingChanged and refresh().
    connect(m_speech, &QAbstractButton::clicked, this,
            [this] { m_notch.voiceController().toggleSpeech(); });
    buttons->addWidget(m_speech);
    connect(m_copy, &QAbstractButton::clicked, this, &NotchAnswerCard::copy);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    m_newConversation->setAccessibleName(QStringLiteral("Nova conversa"));
    connect(m_newConversation, &QAbstractButton::clicked, this, [this] {
        VoiceController& controller = m_notch.voiceController();
        controller.newConversation();
        controller.dismissAnswer();
    });
    buttons->addWidget(m_newConversation);
    m_close->setAccessibleName(QStringLiteral("Fechar"));
    m_close->setToolTip(QStringLiteral("Fechar (esc)"));
    connect(m_close, &QAbstractButton::clicked, this,
            [this] { m_notch.voiceController().dismissAnswer(); });
    buttons->addWidget(m_close);
    return buttons;
}

void NotchAnswerCard::refresh() {
    const auto label = NotchTexts::conversationLabel(m_state.conversationTurns());
    m_conversation->setVisible(label.has_value());
    // With no label, the tag is hidden and its text emptied.
    m_conversation->setText(label.value_or(QString()));
    const QString request = m_state.lastRequest();
    m_request->setVisible(!request.isEmpty());
    // simplified() folds line breaks and runs of spaces into single spaces so the request fits the
    // one-line elided label; for example, "abrir\n  mail" becomes "abrir mail".
    m_request->setFullText(request.simplified());
    // Only a changed answer is handed to setMarkdown, so a refresh caused by speech or turn
    // changes leaves the rendered text as it is.
    if (m_answer->markdown() != m_state.answerText()) m_answer->setMarkdown(m_state.answerText());
    const bool speaking = m_state.isSpeaking();
    // The same help text serves as both the accessible name and the tooltip.
    m_speech->setAccessibleName(NotchTexts::speechHelp(speaking));
    m_speechSymbol->setLook({.symbol = NotchTexts::speechSymbol(speaking)});
    m_speech->setToolTip(NotchTexts::speechHelp(speaking));
    // Whether the new-conversation button shows depends only on the turn count.
    m_newConversation->setVisible(NotchTexts::offersNewConversation(m_state.conversationTurns()));
}

void NotchAnswerCard::copy() {
    // The source, markup included: what the model wrote.
    QGuiApplication::clipboard()->setText(m_state.answerText());
    // Nothing in the card resets the copied flag or the button's copied look.
    m_copied = true;
    m_copySymbol->setLook({.title = AnswerCardRules::copyTitle(true),
                           .symbol = AnswerCardRules::copySymbol(true),
                           .symbolFirst = true});
}

void NotchAnswerCard::submitReply() {
    // The field always empties and gives the keyboard back; the voice controller decides
    // whether the reply runs.
    m_notch.submitReply();
    // Clearing the edit fires textChanged, which also writes an empty reply into the model.
    m_reply->edit()->clear();
}

} // namespace nolvea

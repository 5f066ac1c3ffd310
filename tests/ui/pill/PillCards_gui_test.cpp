// The cards on a real voice controller, without a display: which keys and buttons decide a
// confirmation and when, what the answer card copies and closes, and the capsule's width.
#include "core/AppSettings.h"
#include "speech/VoiceController.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/VoiceRig.h"
#include "ui/kit/widgets/DraftEditor.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/pill/PillView.h"
#include "ui/shared/AnswerCard.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/ConfirmCardStyle.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;
using Choice = Confirmation::Choice;

namespace {

// Suspends on the controller's confirmation and writes the result into *out only once it resolves.
// Callers keep the returned task in the fixture's asked while they wait for out to fill.
QCoro::Task<> ask(VoiceController& c, ActionPreview preview, std::optional<Confirmation>* out) {
    *out = co_await c.agentConfirm(std::move(preview));
}

// The title mixes Markdown and HTML, which the card must show as typed. The two empty details are
// not shown, so "_segundo_" becomes the second detail label.
ActionPreview preview(bool editable) {
    ActionPreview p;
    p.symbol = QStringLiteral("square.stack.3d.up.fill");
    p.title = QStringLiteral("Executar **atalho** <b>já</b>");
    p.details = {QString(), QStringLiteral("Marcar"), QString(), QStringLiteral("_segundo_")};
    // With editableKey set, the card gets an editor that starts with "linha". The key tables
    // expect that text unchanged, or with one line break after it.
    if (editable) {
        p.editableKey = QStringLiteral("input");
        p.editableValue = QStringLiteral("linha");
    }
    return p;
}

// Each test drives the rig's real controller. A confirmation asked here must be resolved, by a
// key, a button or resolveConfirmation, before the next one is asked.
class PillCards : public ::testing::Test {
protected:
    // Asks for a confirmation and shows the card the pill (or the island) would show for it.
    ConfirmCard& confirm(bool editable, ConfirmCardStyle style = ConfirmCardStyle::overlay()) {
        // The next line dereferences pendingAction(), so by the time agentConfirm suspends, the
        // controller must have stored the preview in the state.
        asked = ask(rig.controller(), preview(editable), &answer);
        // The card is built straight from the pending action, apart from any PillView, so only its
        // own keys and buttons are tested.
        card = std::make_unique<ConfirmCard>(*state.pendingAction(), state, access, style);
        card->show();
        // takeFocus lets key clicks sent to the card itself, rather than to its editor, reach it.
        card->takeFocus();
        return *card;
    }

    // rig is declared first because state and access are initialised from it. Members are
    // initialised in declaration order.
    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    AppState& state = rig.state();
    ControllerAccess access = [this]() -> VoiceController& { return rig.controller(); };
    std::optional<QCoro::Task<>> asked;
    std::optional<Confirmation> answer;
    std::unique_ptr<ConfirmCard> card;
};

} // namespace

// The pill's card says "Confirmar ↵" and Return confirms, from its editor too (Shift+Return
// breaks the line there); the island's editor keeps Return for the line and confirms with
// Ctrl+Return. Tab never types.
TEST_F(PillCards, KeysDecideOnlyAfterTheFirstMomentsAsEachCardSays) {
    // none means the key left the confirmation open. The test then declines it through the
    // controller.
    enum Outcome { none, approve, decline };
    const ConfirmCardStyle pill = ConfirmCardStyle::overlay();
    const ConfirmCardStyle island = ConfirmCardStyle::island();
    const struct {
        const char* name;
        const ConfirmCardStyle& style;
        bool editable;
        // The 399 and 400 rows mark the edge: before 400 ms the card ignores keys, and from 400 ms
        // they count.
        int waitMs;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Outcome outcome;
        const char* draft; // the editor's text afterwards
    } cases[] = {
        {"return at once", pill, false, 0, Qt::Key_Return, {}, none, ""},
        {"escape at once", pill, false, 399, Qt::Key_Escape, {}, none, ""},
        {"return later", pill, false, 400, Qt::Key_Return, {}, approve, ""},
        {"enter later", pill, false, 400, Qt::Key_Enter, {}, approve, ""},
        {"escape later", pill, false, 400, Qt::Key_Escape, {}, decline, ""},
        {"return in the editor at once", pill, true, 100, Qt::Key_Return, {}, none, "linha"},
        {"return in the editor", pill, true, 400, Qt::Key_Return, {}, approve, "linha"},
        {"shift+return in the editor", pill, true, 400, Qt::Key_Return, Qt::ShiftModifier, none,
         "linha\n"},
        {"tab in the editor", pill, true, 400, Qt::Key_Tab, {}, none, "linha"},
        {"ctrl+return in the editor", pill, true, 400, Qt::Key_Return, Qt::ControlModifier, approve,
         "linha"},
        {"escape in the editor", pill, true, 400, Qt::Key_Escape, {}, decline, "linha"},
        {"island: return in the editor", island, true, 400, Qt::Key_Return, {}, none, "linha\n"},
        {"island: tab in the editor", island, true, 400, Qt::Key_Tab, {}, none, "linha"},
        {"island: ctrl+return in the editor at once", island, true, 100, Qt::Key_Return,
         Qt::ControlModifier, none, "linha"},
        {"island: ctrl+return in the editor", island, true, 400, Qt::Key_Return,
         Qt::ControlModifier, approve, "linha"},
        {"island: return later", island, false, 400, Qt::Key_Return, {}, approve, ""},
    };
    // Each case asks a new confirmation. Resetting answer first keeps the previous case's answer
    // from passing the next check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer.reset();
        ConfirmCard& shown = confirm(c.editable, c.style);
        rig.advance(c.waitMs);
        // Editable cases send the key to the inner QPlainTextEdit, where Return and Tab would
        // otherwise type. Other cases send it to the card.
        QWidget* target = c.editable ? static_cast<QWidget*>(shown.editor()->editor()) : &shown;
        QTest::keyClick(target, c.key, c.modifiers);
        QCoreApplication::processEvents();
        if (c.editable) {
            EXPECT_EQ(shown.editor()->text(), QString::fromUtf8(c.draft));
        }
        // An undecided case must leave the stage at confirming. It is then declined, and its
        // answer awaited, so the next confirm starts clean.
        if (c.outcome == none) {
            EXPECT_FALSE(answer) << "decided by a key";
            EXPECT_EQ(state.stage(), Stage::confirming);
            rig.controller().resolveConfirmation(false);
            test::spinUntil([&] { return answer.has_value(); });
            continue;
        }
        ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->choice, c.outcome == approve ? Choice::approve : Choice::decline);
        // Every approving editable row leaves the draft as "linha". That text is what the
        // controller receives as the edited value.
        if (c.editable) {
            EXPECT_EQ(answer->editedValue, QStringLiteral("linha"));
        }
    }
}

// What each card shows of its keys: the pill names Return on "Confirmar"; the island, with no
// confirm button under its editor, names Ctrl+Return.
TEST_F(PillCards, EachCardNamesTheKeyThatConfirmsIt) {
    ConfirmCard& pill = confirm(true);
    ASSERT_NE(pill.confirmButton(), nullptr);
    EXPECT_EQ(pill.confirmButton()->look().symbol, QStringLiteral("return"));
    // The pill's confirm button already names Return, so no separate hint is made.
    EXPECT_EQ(pill.keyHint(), nullptr);
    rig.controller().resolveConfirmation(false);
    test::spinUntil([&] { return answer.has_value(); });

    answer.reset();
    ConfirmCard& island = confirm(true, ConfirmCardStyle::island());
    // The island has no confirm button under the editor; the visible hint is the only place that
    // names Ctrl+Return.
    EXPECT_EQ(island.confirmButton(), nullptr);
    ASSERT_NE(island.keyHint(), nullptr);
    EXPECT_TRUE(island.keyHint()->isVisible());
    EXPECT_EQ(island.keyHint()->text(), QStringLiteral("Ctrl+⏎ confirma"));
    rig.controller().resolveConfirmation(false);
    test::spinUntil([&] { return answer.has_value(); });
}

TEST_F(PillCards, TheEditorWritesTheDraftAfterItsTextAndItsSendButtonApproves) {
    ConfirmCard& shown = confirm(true);
    QPlainTextEdit* editor = shown.editor()->editor();
    // 500 ms is past the 400 ms before keys count, so the Shift+Return below is handled as a key.
    rig.advance(500);
    // The caret starts after the agent's text.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("dois"));
    // The state's draft follows the editor as it types, before anything is decided.
    EXPECT_EQ(state.draftText(), QStringLiteral("linha\ndois"));
    EXPECT_EQ(state.stage(), Stage::confirming);
    // A click is deliberate: it needs no wait.
    QTest::mouseClick(shown.editor()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->choice, Choice::approve);
    EXPECT_EQ(answer->editedValue, QStringLiteral("linha\ndois"));
}

TEST_F(PillCards, ButtonsDecideAndModelTextStaysLiteral) {
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve);
        answer.reset();
        ConfirmCard& shown = confirm(false);
        EXPECT_EQ(shown.editor(), nullptr);
        // Plain text format is why "**atalho**" and "<b>" are shown literally instead of rendered.
        EXPECT_EQ(shown.title()->textFormat(), Qt::PlainText);
        EXPECT_EQ(shown.title()->text(), QStringLiteral("Executar **atalho** <b>já</b>"));
        // Five details minus the two empty ones would be three, but only two are checked for.
        // Index 1 is "_segundo_", also plain text.
        ASSERT_EQ(shown.detailLabels().size(), 2);
        EXPECT_EQ(shown.detailLabels()[1]->text(), QStringLiteral("_segundo_"));
        EXPECT_EQ(shown.detailLabels()[1]->textFormat(), Qt::PlainText);
        EXPECT_EQ(shown.cancelButton()->accessibleName(), QStringLiteral("Cancelar"));
        ASSERT_NE(shown.confirmButton(), nullptr);
        EXPECT_EQ(shown.confirmButton()->accessibleName(), QStringLiteral("Confirmar"));
        QTest::mouseClick(approve ? shown.confirmButton() : shown.cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->choice, approve ? Choice::approve : Choice::decline);
        // Without an editor the answer carries no edited value, even when approved.
        EXPECT_EQ(answer->editedValue, std::nullopt);
        // Deciding by button clears the pending action from the state.
        EXPECT_EQ(state.pendingAction(), std::nullopt);
    }
}

TEST_F(PillCards, AnswerCardCopiesTheSourceClosesAndFollowsTheHotkey) {
    // With the fn choice the hint names "Menu". The other choice at 199 gets a generic wording, so
    // the hint follows the setting while the card is shown.
    AppSettings::shared().setHotkey(HotkeyChoice::fn);
    const QString text = QStringLiteral("**Feito**: veja [o mapa](https://mapa.org).");
    rig.controller().showAnswer(text);
    ASSERT_EQ(state.stage(), Stage::answer);
    AnswerCard card(text, access, AppSettings::shared());
    card.show();
    // This short answer fits without scrolling. The 420-character one at 214 scrolls.
    EXPECT_FALSE(card.scrolls());
    // The shown text is rendered Markdown: the link keeps its words and loses its address.
    EXPECT_EQ(card.answer()->plainText(), QStringLiteral("Feito: veja o mapa."));
    EXPECT_EQ(card.hint()->text(), QStringLiteral("segure Menu para responder · esc fecha"));
    AppSettings::shared().setHotkey(HotkeyChoice::rightOption);
    EXPECT_EQ(card.hint()->text(), QStringLiteral("segure a tecla para responder · esc fecha"));
    AppSettings::shared().setHotkey(HotkeyChoice::fn);

    EXPECT_EQ(card.copyButton()->accessibleName(), QStringLiteral("Copiar"));
    // The clipboard is overwritten with "outro" before each press, so each check proves that press
    // wrote the Markdown source. The second press copies again even though the button already
    // reads "Copiado".
    for (int press = 0; press < 2; ++press) {
        QGuiApplication::clipboard()->setText(QStringLiteral("outro"));
        QTest::mouseClick(card.copyButton(), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
        EXPECT_EQ(card.copyButton()->accessibleName(), QStringLiteral("Copiado"));
    }
    EXPECT_EQ(card.closeButton()->accessibleName(), QStringLiteral("Fechar"));
    QTest::mouseClick(card.closeButton(), Qt::LeftButton);
    // Closing the card returns the controller's stage to idle.
    EXPECT_EQ(state.stage(), Stage::idle);

    AnswerCard longCard(QString(420, u'a'), access, AppSettings::shared());
    EXPECT_TRUE(longCard.scrolls());
}

TEST_F(PillCards, ListeningCapsuleIsAsWideAsItsContent) {
    PillView view(state, access, AppSettings::shared());
    view.resize(640, 460);
    state.setMode(VoiceMode::dictation);
    state.setStage(Stage::listening);
    state.setListeningSince(rig.clock().now());
    QCoreApplication::processEvents();
    // Mark, waveform of 32 bars and the timer, with their spacings and the paddings.
    EXPECT_EQ(view.pillRect().size(), QSize(8 + 34 + 10 + 174 + 10 + 32 + 14, 46));
    state.setListeningSince(std::nullopt);
    QCoreApplication::processEvents();
    // Without a listening start the timer and its 10-pixel spacing go: 282 − 42 = 240.
    EXPECT_EQ(view.pillRect().width(), 8 + 34 + 10 + 174 + 14);
    // QRect::bottom() is inclusive, hence the +1. The capsule rests 14 pixels above the view's
    // bottom edge.
    EXPECT_EQ(view.pillRect().bottom() + 1, 460 - 14);
    state.setStage(Stage::idle);
    // In idle there is no capsule and no drawn region.
    EXPECT_TRUE(view.pillRect().isNull());
    EXPECT_TRUE(view.drawnRegion().isEmpty());
}

TEST_F(PillCards, BubbleShowsTheNewestWordsOnAtMostTwoLines) {
    PillView view(state, access, AppSettings::shared());
    view.resize(640, 460);
    state.setStage(Stage::listening);
    const QFontMetrics fm(view.bubbleLabel()->font());

    // Surrounding spaces and the newline are trimmed, and a short phrase takes a single line.
    state.setLiveText(QStringLiteral("  abre o mapa  \n"));
    EXPECT_EQ(view.bubbleLabel()->text(), QStringLiteral("abre o mapa"));
    EXPECT_LE(view.bubbleLabel()->height(), fm.lineSpacing() + 1);

    QString words;
    // Builds more than 500 characters, far beyond what two lines of the 420-pixel bubble can hold.
    for (int i = 0; words.size() < 500; ++i)
        words += QStringLiteral("palavra%1 ").arg(i);
    state.setLiveText(words);
    const QString shown = view.bubbleLabel()->text();
    // Overflowing text is cut at the front: an ellipsis leads and the newest words end the shown
    // text.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(words.trimmed().right(20)));
    EXPECT_LE(shown.size(), 121);
    EXPECT_EQ(view.bubbleLabel()->width(), 420);
    // The kept text, wrapped at the bubble's 420-pixel width, must fit in two line spacings.
    EXPECT_LE(fm.boundingRect(QRect(0, 0, 420, 1000), Qt::TextWordWrap, shown).height(),
              2 * fm.lineSpacing());

    // The bubble belongs to listening and is hidden once the stage moves on.
    state.setStage(Stage::success);
    EXPECT_FALSE(view.bubbleLabel()->isVisibleTo(&view)) << "a bubble after listening";
}

TEST_F(PillCards, CardsWidenThePillAndAnEmailConfirmationIsWider) {
    PillView view(state, access, AppSettings::shared());
    view.resize(640, 460);
    ActionPreview mail = preview(false);
    // Only the presence of an email draft changes the width, from 420 to 580.
    mail.email = EmailDraft{};
    for (const auto& [action, width] : {std::pair{preview(false), 420}, std::pair{mail, 580}}) {
        // Reassigning asked replaces the previous task, whose confirmation was resolved at the end
        // of the last pass.
        asked = ask(rig.controller(), action, &answer);
        ASSERT_EQ(state.stage(), Stage::confirming);
        EXPECT_EQ(view.pillRect().width(), width);
        EXPECT_NE(qobject_cast<ConfirmCard*>(view.content()), nullptr);
        rig.controller().resolveConfirmation(false);
        test::spinUntil([&] { return answer.has_value(); });
        answer.reset();
    }
    // An answer card uses the plain card width of 420 and replaces the confirm card as the view's
    // content.
    rig.controller().showAnswer(QStringLiteral("ok"));
    EXPECT_EQ(view.pillRect().width(), 420);
    EXPECT_NE(qobject_cast<AnswerCard*>(view.content()), nullptr);
}

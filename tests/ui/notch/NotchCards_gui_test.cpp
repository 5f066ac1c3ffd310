// The island's cards on the offscreen platform: what each shows for the live state, and
// what its buttons leave behind.
#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/SpeechModelError.h"
#include "speech/OutcomePresenter.h"
#include "support/Clock.h"
#include "support/fakes/FakePointerSource.h"
#include "support/fakes/RecordingCues.h"
#include "ui/composer/EmailComposerView.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/ElidedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/MarkdownText.h"
#include "ui/kit/widgets/SymbolBadge.h"
#include "ui/kit/widgets/ThinScrollBar.h"
#include "ui/notch/NotchAnswerCard.h"
#include "ui/notch/NotchController.h"
#include "ui/notch/NotchField.h"
#include "ui/notch/NotchHoverPanel.h"
#include "ui/notch/NotchIsland.h"
#include "ui/notch/NotchView.h"
#include "ui/notch/NotchWorkingCard.h"
#include "ui/notch/RecentEntryDetail.h"
#include "ui/notch/RecentTaskRow.h"
#include "ui/pill/PillResultContent.h"
#include "ui/shared/AnswerCard.h"
#include "ui/shared/ConfirmCard.h"
#include "ui/shared/ConfirmCardStyle.h"
#include "ui/shared/HistoryConversationView.h"
#include "ui/shared/HistoryEntryIcon.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;
using Kind = NotchPresentation::Kind;

namespace {

class NotchCards : public ::testing::Test {
protected:
    // The fake pointer source is installed for each test, and the destructor removes it again, so
    // no test leaves it installed for the next.
    NotchCards() { Platform::install<PointerSource>(pointer); }
    ~NotchCards() override { Platform::uninstall<PointerSource>(); }

    // This is null whenever the island shows another kind of card, so tests assert on it before
    // use. After any change that replaces the card, they must fetch it again, because the old
    // pointer is gone once settle() runs.
    template <typename Card> Card* card() { return qobject_cast<Card*>(notch.view().card()); }
    // Replaced widgets go once the event loop gets back to them.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Hovering is set on the model, then settled, so the hover panel has taken the place of the
    // current card before the test looks for it.
    void hover() {
        notch.model().setHovering(true);
        settle();
    }

    // Shared ownership lets the fixture and the platform registry hold the same fake.
    std::shared_ptr<test::FakePointerSource> pointer = std::make_shared<test::FakePointerSource>();
    AppState state;
    // The services are the shared() instances, so history entries added by a test go into that
    // store.
    NotchController notch{
        state,
        []() -> VoiceController& {
            // Reaching the voice controller fails the test. The abort is needed because the lambda
            // must return a reference and has none to give.
            ADD_FAILURE() << "no voice controller call expected";
            std::abort();
        },
        NotchServices{AppSettings::shared(), HistoryStore::shared(), AIStatus::shared()}};
};

TEST_F(NotchCards, answerCardFollowsTheConversationAndCopiesTheSource) {
    // The markdown source is kept in state. The plainText check shows emphasis and link markup
    // dropped, while the copy button later puts this raw source on the clipboard.
    state.setAnswerText(QStringLiteral("Veja **isto** em [site](https://exemplo.com)."));
    state.setLastRequest(QStringLiteral("o que é"));
    state.setStage(Stage::answer);
    settle();
    auto* answer = card<NotchAnswerCard>();
    ASSERT_NE(answer, nullptr);
    // A short answer fits without scrolling; the long answer further down is the contrast.
    EXPECT_FALSE(answer->scrolls());
    EXPECT_EQ(answer->answer()->plainText(), "Veja isto em site.");

    struct Case {
        int turns;
        bool label, newConversation;
    };
    // With 0 turns neither control shows, with 1 only the new-conversation button, and from 2 on
    // the label as well. The loop ends on 2 turns, which is why the label text checked after it
    // carries the count 2.
    for (const Case c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, true}}) {
        state.setConversationTurns(c.turns);
        EXPECT_EQ(answer->conversation()->isVisibleTo(answer), c.label) << c.turns;
        EXPECT_EQ(answer->newConversationButton()->isVisibleTo(answer), c.newConversation);
    }
    EXPECT_EQ(answer->conversation()->text(), "Conversa · 2");

    // No settle between the state change and the check, so the speech button's name follows
    // isSpeaking at once, in both directions.
    state.setIsSpeaking(true);
    EXPECT_EQ(answer->speechButton()->accessibleName(), "Parar de falar");
    state.setIsSpeaking(false);
    EXPECT_EQ(answer->speechButton()->accessibleName(), "Ouvir de novo");

    // The click copies state.answerText(), the markdown source, and switches the button's title to
    // its copied state.
    answer->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), state.answerText());
    EXPECT_EQ(answer->copyButton()->look().title, "Copiado");

    // A reply typed and left unsent is there again in the next answer card.
    answer->reply()->edit()->setText(QStringLiteral("e depois?"));
    // Going idle and back to answer builds a new card; settle deletes the old one so card<>()
    // finds the new instance.
    state.setStage(Stage::idle);
    settle();
    // 420 characters makes the answer long enough that the new card scrolls.
    state.setAnswerText(QString(420, QChar(u'x')));
    state.setStage(Stage::answer);
    settle();
    answer = card<NotchAnswerCard>();
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->scrolls());
    // The copied mark belongs to the card and is lost with it, but the unsent reply outlives the
    // card that held it.
    EXPECT_FALSE(answer->copied()); // a new card starts over
    EXPECT_EQ(answer->reply()->edit()->text(), "e depois?");
}

TEST_F(NotchCards, hoverPanelShowsTheQuestionTheRecentEntriesAndAnOpenedOne) {
    HistoryStore& history = HistoryStore::shared();
    // Six entries go in and the panel shows four rows, so the recent list is capped at four.
    for (int i = 0; i < 6; ++i)
        history.add(
            HistoryEntry::make(HistoryEntry::Kind::agent, {}, QString("pedido %1").arg(i), "ok"));
    hover();
    auto* panel = card<NotchHoverPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChildren<RecentTaskRow*>().size(), 4);
    // The MarkdownText only appears while a question is pending; here none is.
    EXPECT_EQ(panel->findChild<MarkdownText*>(), nullptr); // no question pending

    // An answer text while a reply is awaited becomes the pending question shown in the panel.
    state.setAnswerText(QStringLiteral("Qual sala?"));
    state.setAwaitingReply(true);
    settle();
    // Searched recursively because the question sits inside nested layout widgets.
    auto* question = panel->findChild<MarkdownText*>(QString(), Qt::FindChildrenRecursively);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->plainText(), "Qual sala?");
    // Beside it, the badge of an agent's entry, as in the history.
    auto* asker = question->parentWidget()->findChild<HistoryEntryIcon*>(
        QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(asker, nullptr);
    EXPECT_EQ(asker->look().symbol, HistoryEntryIcon::symbol(HistoryEntry::Kind::agent));
    EXPECT_EQ(asker->size(), QSize(24, 24));
    // startsWith, since the placeholder may carry more after the prompt.
    EXPECT_TRUE(panel->field()->edit()->placeholderText().startsWith("Responda à pergunta…"));

    // Opening a row shows the entry in its place; the back button returns to the list.
    RecentTaskRow* row = panel->findChildren<RecentTaskRow*>().at(1);
    const QUuid id = row->entry().id;
    row->click();
    settle();
    // Opening is recorded on the model as the entry's id, and the panel then shows a
    // RecentEntryDetail.
    EXPECT_EQ(notch.model().expandedEntryID(), id);
    auto* detail = panel->findChild<RecentEntryDetail*>();
    ASSERT_NE(detail, nullptr);
    detail->backButton()->click();
    settle();
    // The back button clears the id to an empty optional.
    EXPECT_FALSE(notch.model().expandedEntryID().has_value());

    // An opened entry that left the history shows the list again.
    notch.model().setExpandedEntryID(QUuid::createUuid());
    settle();
    EXPECT_EQ(panel->findChild<RecentEntryDetail*>(), nullptr);
    EXPECT_EQ(panel->findChildren<RecentTaskRow*>().size(), 4);
}

TEST_F(NotchCards, confirmCardHidesTheRepeatedDetailAndHandsAnEmailToTheComposer) {
    ActionPreview action;
    action.symbol = QStringLiteral("bolt");
    action.title = QStringLiteral("Executar atalho");
    // Of three details only the first shows: the empty one is dropped, and the one equal to
    // editableValue is hidden because the editor already holds it.
    action.details = {QStringLiteral("Marcar"), QString(), QStringLiteral("texto")};
    // With an editable key, the card carries an editor and no confirm button, as asserted below.
    action.editableKey = QStringLiteral("input");
    action.editableValue = QStringLiteral("texto");
    state.setPendingAction(action);
    state.setStage(Stage::confirming);
    settle();
    auto* confirm = card<ConfirmCard>();
    ASSERT_NE(confirm, nullptr);
    QStringList shown;
    for (QLabel* l : confirm->detailLabels())
        shown << l->text();
    EXPECT_EQ(shown, QStringList{"Marcar"});
    // This is the confirm width for the notch's width without a composer; the last check passes
    // true once an email is attached.
    EXPECT_EQ(notch.model().islandSize().width(),
              NotchPresentation::islandWidth(Kind::confirm,
                                             notch.model().geometry().notchSize.width(), false));

    // The island's own look: the request above a small badge on a faint disc, the details
    // dimmed alike, regular buttons, the confirm one in the brand's purple.
    EXPECT_EQ(confirm->request(), nullptr) << "no request was made";
    // The island style shows a 32-wide badge with a 0.08 fill and no outline, and detail text at
    // white's 0.6 opacity.
    EXPECT_EQ(confirm->badge()->look().side, 32);
    EXPECT_EQ(confirm->badge()->look().fill, 0.08);
    EXPECT_FALSE(confirm->badge()->look().outlined);
    EXPECT_EQ(confirm->detailLabels().front()->palette().color(QPalette::WindowText).alphaF(),
              Brand::withOpacity(Qt::white, 0.6).alphaF());
    EXPECT_EQ(confirm->confirmButton(), nullptr) << "the editor approves";
    // Without the editable key the confirm button returns. Each new pending action replaces the
    // card, so it is fetched again after settle.
    action.editableKey.reset();
    state.setLastRequest(QStringLiteral("roda o atalho Marcar"));
    state.setPendingAction(action);
    settle();
    confirm = card<ConfirmCard>();
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(confirm->request(), nullptr);
    EXPECT_EQ(confirm->request()->text(), QStringLiteral("roda o atalho Marcar"));
    ASSERT_NE(confirm->confirmButton(), nullptr);
    EXPECT_EQ(confirm->confirmButton()->look().prominent, Brand::roxo());
    EXPECT_FALSE(confirm->confirmButton()->look().large);
    // Cleared so the request does not carry over to the cards built after this.
    state.setLastRequest({});

    // Attaching an EmailDraft makes the card host a composer and widens the island, the true flag
    // in the width below.
    EmailDraft draft;
    draft.subject = QStringLiteral("Reunião");
    action.email = draft;
    state.setPendingAction(action);
    settle();
    confirm = card<ConfirmCard>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(confirm->composer(), nullptr);
    EXPECT_EQ(notch.model().islandSize().width(),
              NotchPresentation::islandWidth(Kind::confirm,
                                             notch.model().geometry().notchSize.width(), true));
}

// An error says what went wrong where the working card shows its progress, on a few lines
// within the card, not as a bare mark.
TEST_F(NotchCards, anErrorSaysWhatWentWrongWhereTheWorkShowsItsProgress) {
    // The message is long enough that at 418 wide it needs every problem line and still gets cut.
    const QString message = QStringLiteral(
        "Não foi possível falar com o modelo: o servidor local recusou a conexão depois de "
        "três tentativas; confira se ele está rodando e tente de novo daqui a pouco, ou "
        "escolha outro provedor nos Ajustes.");
    state.setStatusText(message);
    // The stage alone does not decide the card: a cancellation also ends in Stage::error yet stays
    // compact, as the next test shows. So the test raises the count as a failure does.
    state.setErrorCount(state.errorCount() + 1); // a failure counts, as the controller counts it
    state.setStage(Stage::error);
    settle();
    // Errors use the working presentation, with the problem label in place of the progress.
    EXPECT_EQ(notch.view().presentation(), Kind::working);
    ASSERT_NE(card<NotchWorkingCard>(), nullptr);
    // Laid out as the island lays it out, on a screen of its own.
    NotchWorkingCard shown(state);
    NotchWorkingCard* working = &shown;
    // Shown once so it gets laid out, then resized to heightForWidth(418), the height the card
    // asks for at that width.
    working->resize(418, 200);
    working->show();
    settle();
    working->resize(418, working->heightForWidth(418));
    settle();
    EXPECT_TRUE(working->problem()->isVisibleTo(working));
    EXPECT_FALSE(working->progress()->isVisibleTo(working));
    // fullText keeps the whole message; text() holds the clamped version, broken into lines with
    // newlines.
    EXPECT_EQ(working->problem()->fullText(), message);
    const QStringList lines = working->problem()->text().split(u'\n');
    // Exactly kProblemLines, because the message fills them all, and the last one ends in an
    // ellipsis.
    EXPECT_EQ(lines.size(), NotchWorkingCard::kProblemLines)
        << working->problem()->text().toStdString();
    EXPECT_TRUE(lines.last().endsWith(u'…'));
    // Every line fits the label's width, and the label's right edge stays inside the card.
    for (const QString& line : lines)
        EXPECT_LE(working->problem()->fontMetrics().horizontalAdvance(line),
                  working->problem()->width());
    EXPECT_LE(working->problem()->mapTo(working, QPoint(working->problem()->width(), 0)).x(),
              working->width());
}

// Escape on a confirmation or a declined action ends in the error stage too, but with nothing
// to tell: the island stays compact (its ear shows the mark), and only a failure opens the card
// with its message.
TEST_F(NotchCards, aCancellationKeepsTheIslandCompactWhereAFailureSaysWhatWentWrong) {
    test::RecordingCues cues;
    // The presenter turns each outcome into state changes, with the shared clock and the recording
    // cues fake.
    OutcomePresenter outcomes(state, Clock::shared(), cues);
    state.setMode(VoiceMode::agent);
    // Cancel, fail, cancel again: the third step proves a failure does not leave the card open for
    // a later cancellation.
    const struct {
        const char* what;
        VoiceOutcome outcome;
        Kind shown;
    } steps[] = {
        {"a cancellation", VoiceOutcome::cancelled(), Kind::compact},
        {"a failure", VoiceOutcome::error(QStringLiteral("O modelo não respondeu.")),
         Kind::working},
        {"a cancellation after it", VoiceOutcome::cancelled(), Kind::compact},
    };
    for (const auto& step : steps) {
        // Each step starts from processing, so presenting is a real move into the error stage.
        // Settling before and after lets the card be swapped.
        state.setStage(Stage::processing);
        settle();
        outcomes.present(step.outcome);
        settle();
        EXPECT_EQ(state.stage(), Stage::error) << step.what;
        EXPECT_EQ(notch.view().presentation(), step.shown) << step.what;
        auto* working = card<NotchWorkingCard>();
        // A working card exists exactly when the presentation is working.
        EXPECT_EQ(working != nullptr, step.shown == Kind::working) << step.what;
        if (working) {
            // The card shows the outcome's text unchanged.
            EXPECT_EQ(working->problem()->fullText(), step.outcome.text);
        }
    }
}

// Where a line is limited, a longer text ends in an ellipsis instead of a cut letter.
TEST_F(NotchCards, textsCutToTheirLinesEndInAnEllipsis) {
    ActionPreview action;
    action.symbol = QStringLiteral("bolt");
    action.title = QStringLiteral("Criar lembrete");
    // A detail long enough to exceed the clamped label's lines at 380 wide.
    action.details = {QStringLiteral("Ligar para a Ana sobre o orçamento da reforma da cozinha, "
                                     "o prazo da obra, a escolha dos azulejos, do piso e das "
                                     "luminárias, e o pagamento da segunda parcela ao mestre "
                                     "de obras")};
    state.setLastRequest(QStringLiteral("me lembra de ligar para a Ana sobre o orçamento da "
                                        "reforma amanhã às dez e também daqui a dez minutos"));
    state.setAnswerText(QStringLiteral("Pronto."));
    // Both cards are built outside the island with an aborting voice factory, since nothing here
    // should reach it; the island style gives the island's look.
    ConfirmCard confirm(
        action, state, []() -> VoiceController& { std::abort(); }, ConfirmCardStyle::island());
    NotchAnswerCard answer(state, notch, AppSettings::shared());
    // The request each card answers, on its one line.
    const struct {
        const char* card;
        QWidget* shown;
        ElidedLabel* request;
    } requests[] = {{"confirm", &confirm, qobject_cast<ElidedLabel*>(confirm.request())},
                    {"answer", &answer, answer.request()}};
    for (const auto& c : requests) {
        // Each card is laid out at the height it asks for at 380 wide.
        c.shown->resize(380, c.shown->heightForWidth(380));
        c.shown->show();
        settle();
        ASSERT_NE(c.request, nullptr) << c.card;
        EXPECT_TRUE(c.request->text().endsWith(u'…')) << c.card << c.request->text().toStdString();
        EXPECT_LE(c.request->fontMetrics().horizontalAdvance(c.request->text()), c.request->width())
            << c.card;
        EXPECT_LE(c.request->mapTo(c.shown, QPoint(c.request->width(), 0)).x(), c.shown->width())
            << c.card;
        // The accessible name keeps the whole request, with whitespace simplified, so what the
        // ellipsis hides is still told.
        EXPECT_EQ(c.request->accessibleName(), state.lastRequest().simplified()) << c.card;
    }
    ASSERT_FALSE(confirm.detailLabels().isEmpty());
    // The first detail must be a ClampedLabel for its line limit to be read.
    auto* detail = qobject_cast<ClampedLabel*>(confirm.detailLabels().front());
    ASSERT_NE(detail, nullptr);
    const QStringList lines = detail->text().split(u'\n');
    EXPECT_LE(lines.size(), detail->maxLines());
    EXPECT_TRUE(lines.last().endsWith(u'…')) << detail->text().toStdString();
    // The label's height covers every shown line at full line spacing, so the last line is not
    // clipped.
    EXPECT_GE(detail->height(), lines.size() * detail->fontMetrics().lineSpacing())
        << "no line is cut through";

    // The hover panel's connection status, squeezed beside the buttons.
    NotchHoverPanel hoverPanel(state, notch,
                               {AppSettings::shared(), HistoryStore::shared(), AIStatus::shared()});
    NotchHoverPanel* panel = &hoverPanel;
    panel->resize(260, 300);
    panel->show();
    settle();
    ElidedLabel* status = nullptr;
    // The status is found by its accessible name; if none matches, the assertion below fails.
    for (auto* l : panel->findChildren<ElidedLabel*>())
        if (l->accessibleName() == QStringLiteral("Modelo")) status = l;
    ASSERT_NE(status, nullptr);
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->width());
    // The ellipsis is required only when the text was shortened; at this width the status may fit.
    if (status->text() != status->fullText()) EXPECT_TRUE(status->text().endsWith(u'…'));
}

TEST_F(NotchCards, recentEntriesUseTheHistorysIconAndConversation) {
    HistoryStore& history = HistoryStore::shared();
    // One dictation and one agent entry give rows of two kinds. The check is at least two, not
    // exactly, since the shared store is not emptied here.
    history.add(HistoryEntry::make(HistoryEntry::Kind::dictation, "Editor", {}, "olá"));
    history.add(HistoryEntry::make(HistoryEntry::Kind::agent, {}, "que horas são", "Dez."));
    hover();
    auto* panel = card<NotchHoverPanel>();
    ASSERT_NE(panel, nullptr);
    const auto rows = panel->findChildren<RecentTaskRow*>();
    ASSERT_GE(rows.size(), 2);
    for (RecentTaskRow* row : rows) {
        ASSERT_NE(row->icon(), nullptr);
        // Each row's badge uses the history's symbol for its entry kind, 24 wide.
        EXPECT_EQ(row->icon()->look().symbol, HistoryEntryIcon::symbol(row->entry().kind));
        EXPECT_EQ(row->icon()->width(), 24);
    }
    // Opening an entry replaces the rows: keep what the first one holds before the click.
    const QString output = rows.front()->entry().output;
    rows.front()->click();
    settle();
    auto* detail = panel->findChild<RecentEntryDetail*>();
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->conversation(), nullptr);
    // The detail's conversation shows the entry's output as its answer.
    EXPECT_EQ(detail->conversation()->answer()->plainText(), output);
}

// The conversation's label carries its symbol on a capsule of its colour.
TEST_F(NotchCards, conversationLabelHasItsSymbolAndCapsule) {
    state.setAnswerText(QStringLiteral("Pronto."));
    state.setConversationTurns(3);
    state.setStage(Stage::answer);
    settle();
    ASSERT_NE(card<NotchAnswerCard>(), nullptr);
    // A separate card, so its size can be set here, over the same state with 3 turns.
    NotchAnswerCard answer(state, notch, AppSettings::shared());
    answer.resize(420, 300);
    answer.show();
    settle();
    QLabel* label = answer.conversation();
    EXPECT_EQ(label->text(), "Conversa · 3");
    // Narrower than 120 even in a 420-wide card: the label takes the width of its text.
    EXPECT_LT(label->width(), 120) << "as wide as its words";
    // The image starts transparent, so only what the label paints has alpha; rendering with
    // DrawChildren only draws no background, leaving the capsule to the label itself.
    QImage drawn(label->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    label->render(&drawn, {}, {}, QWidget::DrawChildren);
    // Column 3 at mid height lies inside the capsule, while the corner stays nearly clear because
    // the ends are rounded; under 20 allows for antialiasing.
    EXPECT_GT(drawn.pixelColor(3, drawn.height() / 2).alpha(), 0) << "the capsule";
    EXPECT_LT(drawn.pixelColor(0, 0).alpha(), 20) << "round ends";
    // The symbol sits before the words, in the label's colour.
    int symbolInk = 0;
    // Columns 7 to 17 lie before the words; alpha above 150 there means solid symbol ink, not a
    // faint edge.
    for (int x = 7; x < 18; ++x)
        for (int y = 0; y < drawn.height(); ++y)
            symbolInk = std::max(symbolInk, drawn.pixelColor(x, y).alpha());
    EXPECT_GT(symbolInk, 150);
}

// The dark cards scroll with a thin bar of their own ink, never the platform's light one.
TEST_F(NotchCards, longAnswersScrollWithAThinBarInTheCardsInk) {
    // 600 characters forces both 400 by 400 cards to scroll.
    const QString answerText(600, u'x');
    state.setAnswerText(answerText);
    state.setStage(Stage::answer);
    settle();
    // The pill's answer card gets the same text and must use the same thin bar.
    AnswerCard pillCard(
        answerText, []() -> VoiceController& { std::abort(); }, AppSettings::shared());
    const struct {
        const char* name;
        QWidget* card;
    } cases[] = {{"island", card<NotchAnswerCard>()}, {"pill", &pillCard}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.card, nullptr);
        c.card->resize(400, 400);
        c.card->show();
        settle();
        auto* scroll = c.card->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // The cast is null if the scroll area kept a stock scroll bar.
        auto* bar = qobject_cast<ThinScrollBar*>(scroll->verticalScrollBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->isVisibleTo(c.card));
        EXPECT_LE(bar->width(), ThinScrollBar::kWidth);
        // Nothing lighter than the handle's faint ink: no light track, no arrow boxes.
        const QImage drawn = bar->grab().toImage();
        int strongest = 0, handle = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const int a = drawn.pixelColor(x, y).alpha();
                strongest = std::max(strongest, a);
                // Pixels above alpha 40 count as handle. A maximum of 140 rules out an opaque
                // track or arrows, and the handle count proves something is drawn.
                handle += a > 40;
            }
        EXPECT_LE(strongest, 140);
        EXPECT_GT(handle, 0) << "a handle shows";
    }
}

} // namespace

// The first dictation of a language offline ends in a message that names the way out: the
// island and the pill show it whole, the model folder of a long home included.
TEST(OfflineModelCard, TheIslandAndThePillShowTheWaysOutWhole) {
    // The folder sits under the home path, so the message grows with a long home and must still
    // show whole.
    const QString folder = QDir::homePath() + QStringLiteral("/.local/share/Falantorix/whisper");
    // The message comes from SpeechModelError for a missing connection; the test compares it as
    // built, without restating it.
    const QString told =
        SpeechModelError(SpeechModelError::Code::noConnection, QStringLiteral("ggml-tiny.bin"),
                         QStringLiteral("huggingface.co"), folder)
            .message();
    AppState state;
    state.setStatusText(told);
    state.setStage(AppState::Stage::error);
    NotchWorkingCard island(state);
    island.resize(418, 200);
    island.show();
    // The pill gets the same message through setResult, in its failed look.
    PillResultContent pill(state, PillResultContent::Look::failed);
    pill.setResult(QStringLiteral("exclamationmark.circle.fill"), told);
    pill.show();
    // Waits up to five seconds for the problem label to show, then processes the layout still
    // pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return island.problem()->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    // Its lines may break inside the folder's name; nothing of it is left out.
    const auto letters = [](QString t) {
        return t.remove(QRegularExpression(QStringLiteral("\\s")));
    };
    for (const ClampedLabel* shown : {island.problem(), pill.text()})
        EXPECT_EQ(letters(shown->text()), letters(told)) << shown->text().toStdString();
}

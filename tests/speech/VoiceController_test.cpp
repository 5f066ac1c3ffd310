/*
 * Drives VoiceController through a VoiceRig and checks what AppState, the paste hook and the
 * shared history show: trigger presses and releases, taps and hands-free listening, Escape at each
 * stage, confirmation cards, spoken answers with follow-up listening, typed requests and
 * microphone failures. Time moves only through rig.advance, so every delay is checked at the
 * millisecond before and the millisecond it expires. Each test builds its rig from recorded
 * speech, a silence file or fake audio, with scripted model and speech servers behind it. Settings
 * go through AppSettings::shared(), and the shared history is measured by its count before and
 * after a turn.
 */
#include "speech/VoiceController.h"

#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/AudioInputError.h"
#include "platform/linux/FileAudioInput.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/SpeechServerScript.h"
#include "support/TestEnvironment.h"
#include "support/VoiceRig.h"
#include "support/fakes/FakeAudioInput.h"
#include "support/fakes/FakeSpeechEngine.h"
#include "system/TextInserterError.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <functional>

using namespace nolvea;
using Stage = AppState::Stage;
using test::VoiceRig;

namespace {

// One second of zero bytes, written only when the file is missing, so later calls in the same home
// reuse it.
QString silenceFile() {
    const QString path = test::home() + QStringLiteral("/silence.raw");
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(32000, 0)); // one second
    }
    return path;
}

class VoiceControllerTest : public ::testing::Test {
protected:
    // Declared first, because c and state are references into it.
    VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    VoiceController& c = rig.controller();
    AppState& state = rig.state();
};

} // namespace

// Hold, speak, release: the transcript is cleaned by the model, joined to the text before the
// caret, pasted, recorded and counted; the stage goes back to idle 0.9 s later.
TEST_F(VoiceControllerTest, HoldSpeakReleasePastesTheCleanedText) {
    rig.context.appName = QStringLiteral("Editor");
    // The text before the caret ends in ":", so the joined paste starts with a blank.
    rig.context.textBeforeCursor = QStringLiteral("Primeiro passo:");
    rig.answerCleanup(QStringLiteral("go forward ten meters"),
                      QStringLiteral("Go forward ten meters."));
    QStringList stages;
    QObject::connect(&state, &AppState::stageChanged,
                     [&] { stages << QString::number(int(state.stage())); });
    const int historyBefore = int(HistoryStore::shared().entries().size());

    // The press makes the listening, the dictation mode and the target app visible at once.
    c.triggerDown();
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_EQ(state.mode(), VoiceMode::dictation);
    EXPECT_EQ(state.targetAppName(), QStringLiteral("Editor"));
    // All recorded audio must be read and the live text begin with "go"; recognition may take up
    // to 60 s.
    ASSERT_TRUE(test::spinUntil([&] { return rig.input().isDrained(); }));
    ASSERT_TRUE(
        test::spinUntil([&] { return state.liveText().startsWith(QStringLiteral("go")); }, 60000));
    // 1200 ms makes this a hold, unlike the lone 290 ms tap below.
    rig.advance(1200);
    c.triggerUp();
    EXPECT_EQ(state.stage(), Stage::processing);
    EXPECT_EQ(state.statusText(), QStringLiteral("Transcrevendo…"));
    ASSERT_TRUE(rig.waitForStage(Stage::success));

    EXPECT_EQ(rig.pasted, QStringList{QStringLiteral(" Go forward ten meters.")});
    // The status counts the words: four.
    EXPECT_EQ(state.statusText(), QStringLiteral("4 palavras"));
    EXPECT_EQ(state.liveText(), QStringLiteral("go forward ten meters"));
    ASSERT_EQ(int(HistoryStore::shared().entries().size()), historyBefore + 1);
    const HistoryEntry entry = HistoryStore::shared().entries().first();
    EXPECT_EQ(entry.kind, HistoryEntry::Kind::dictation);
    EXPECT_EQ(entry.appName, QStringLiteral("Editor"));
    EXPECT_EQ(entry.transcript, QStringLiteral("go forward ten meters"));
    EXPECT_EQ(entry.output, QStringLiteral("Go forward ten meters.")); // without the joining blank

    // Success stays 900 ms before idle.
    rig.advance(899);
    EXPECT_EQ(state.stage(), Stage::success);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);
}

TEST_F(VoiceControllerTest, CleanupFailureOrOffPastesTheTranscriptAsHeard) {
    // With cleanup on but unreachable, the status is marked " · sem IA"; with cleanup off it is
    // the bare count. Both paste the transcript as heard.
    struct Case {
        bool cleanup;
        const char* status;
    } cases[] = {{true, "4 palavras · sem IA"}, {false, "4 palavras"}};
    for (const auto& k : cases) {
        AppSettings::shared().setAiCleanupEnabled(k.cleanup);
        // Port 1 on loopback, so the connection fails.
        AppSettings::shared().setServerURL(QStringLiteral("http://127.0.0.1:1")); // unreachable
        rig.pasted.clear();
        rig.holdAndSpeak();
        ASSERT_TRUE(rig.waitForStage(Stage::success));
        EXPECT_EQ(rig.pasted, QStringList{QStringLiteral("go forward ten meters")});
        EXPECT_EQ(state.statusText(), QString::fromUtf8(k.status));
        // Lets the success display reach idle before the next case.
        rig.advance(900);
    }
}

// Escape while the model works: nothing is pasted and nothing recorded.
TEST_F(VoiceControllerTest, EscapeWhileRefiningPastesNothing) {
    // The 1500 ms delay keeps the cleanup request open while Escape is pressed.
    rig.answerCleanup(QStringLiteral("go forward ten meters"), QStringLiteral("Go."), 1500);
    const int historyBefore = int(HistoryStore::shared().entries().size());
    rig.holdAndSpeak();
    ASSERT_TRUE(
        test::spinUntil([&] { return state.statusText() == QStringLiteral("Refinando…"); }, 60000));
    QSignalSpy settled(&c, &VoiceController::turnSettled);
    c.escapePressed();
    EXPECT_EQ(state.stage(), Stage::error);
    EXPECT_EQ(state.statusText(), QStringLiteral("Cancelado"));
    // The late request and its settling are awaited, so the checks after them see the final state:
    // nothing pasted or recorded, "Cancelado" still shown.
    ASSERT_TRUE(test::spinUntil(
        [&] { return rig.model().count(QStringLiteral("/v1/chat/completions")) > 0; }));
    ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }));
    EXPECT_TRUE(rig.pasted.isEmpty());
    EXPECT_EQ(int(HistoryStore::shared().entries().size()), historyBefore);
    EXPECT_EQ(state.statusText(), QStringLiteral("Cancelado"));
    // The cancellation shows for 700 ms.
    rig.advance(700);
    EXPECT_EQ(state.stage(), Stage::idle);
}

// Escape while the text is being pasted: the paste is not taken back, so it is shown and
// recorded as it went.
TEST(VoiceControllerPaste, EscapeDuringThePasteShowsAndRecordsIt) {
    VoiceRig rig(test::RecordedSpeech::goForwardPath());
    VoiceController* c = &rig.controller();
    // Escape is pressed from inside the paste itself, after the text has gone out.
    rig.onPaste = [&](const QString&) { c->escapePressed(); };
    AppSettings::shared().setAiCleanupEnabled(false);
    const int historyBefore = int(HistoryStore::shared().entries().size());
    QSignalSpy settled(c, &VoiceController::turnSettled);
    rig.holdAndSpeak();
    ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }, 60000));
    EXPECT_EQ(rig.pasted, QStringList{QStringLiteral("go forward ten meters")});
    EXPECT_EQ(rig.state().stage(), Stage::success);
    EXPECT_EQ(rig.state().statusText(), QStringLiteral("4 palavras"));
    EXPECT_EQ(int(HistoryStore::shared().entries().size()), historyBefore + 1);
}

TEST(VoiceControllerSilence, NothingHeardEndsWithNaoOuviNada) {
    VoiceRig rig(silenceFile());
    const int errors = rig.state().errorCount();
    rig.holdAndSpeak();
    ASSERT_TRUE(rig.waitForStage(Stage::error));
    // Silence ends in an error that counts and shows for 2600 ms: still error at 2599, idle at
    // 2600.
    EXPECT_EQ(rig.state().statusText(), QStringLiteral("Não ouvi nada"));
    EXPECT_EQ(rig.state().errorCount(), errors + 1);
    EXPECT_TRUE(rig.pasted.isEmpty());
    rig.advance(2599);
    EXPECT_EQ(rig.state().stage(), Stage::error);
    rig.advance(1);
    EXPECT_EQ(rig.state().stage(), Stage::idle);
}

// A press of 0.29 s with no second press ends silently in idle 0.35 s after the release.
TEST_F(VoiceControllerTest, ALoneTapEndsSilently) {
    c.triggerDown();
    rig.advance(290);
    c.triggerUp();
    // 349 ms after the release it still listens for a second press; at 350 it ends with no status
    // and no error counted.
    rig.advance(349);
    EXPECT_EQ(state.stage(), Stage::listening);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);
    EXPECT_EQ(state.statusText(), QString());
    EXPECT_EQ(state.errorCount(), 0);
}

TEST_F(VoiceControllerTest, ADoubleTapListensHandsFreeUntilTheThirdPress) {
    c.triggerDown();
    // 100 ms down, then 200 ms up before the second press: close enough to count as a double tap.
    rig.advance(100);
    c.triggerUp();
    rig.advance(200);
    c.triggerDown();
    EXPECT_TRUE(state.handsFree());
    c.triggerUp();
    // Releases no longer end the listening; 5000 ms later it still listens.
    rig.advance(5000);
    EXPECT_EQ(state.stage(), Stage::listening);
    ASSERT_TRUE(test::spinUntil([&] { return rig.input().isDrained(); }));
    c.triggerDown();
    EXPECT_EQ(state.stage(), Stage::processing);
    // The third press ends the listening; its release is ignored.
    c.triggerUp(); // swallowed
    EXPECT_EQ(state.stage(), Stage::processing);
    ASSERT_TRUE(test::spinUntil([&] { return state.stage() != Stage::processing; }, 60000));
    EXPECT_EQ(state.stage(), Stage::success) << state.statusText().toStdString();
}

// The press that ends hands-free listening may still be held when the text is ready. While it
// is, the desktop hands every key, the paste keystroke too, to our grab of the push-to-talk
// key: the paste waits for the key to go up.
TEST_F(VoiceControllerTest, ThePasteWaitsForTheKeyThatEndedListeningToGoUp) {
    AppSettings::shared().setAiCleanupEnabled(false);
    c.triggerDown();
    c.triggerUp();
    // Two quick taps with 100 ms between them start hands-free listening.
    rig.advance(100);
    c.triggerDown();
    c.triggerUp();
    ASSERT_TRUE(state.handsFree());
    ASSERT_TRUE(test::spinUntil([&] { return rig.input().isDrained(); }));
    c.triggerDown();
    ASSERT_EQ(state.stage(), Stage::processing);
    // Clearing the live text lets the wait below see the transcript come back.
    state.setLiveText({}); // the transcript comes back here, right before the paste
    ASSERT_TRUE(test::spinUntil([&] { return !state.liveText().isEmpty(); }, 60000));
    // While the third press is held, nothing is pasted and the stage stays processing.
    EXPECT_TRUE(rig.pasted.isEmpty()) << "pasted while the key was held";
    EXPECT_EQ(state.stage(), Stage::processing);
    c.triggerUp();
    ASSERT_TRUE(rig.waitForStage(Stage::success));
    EXPECT_EQ(rig.pasted, QStringList{QStringLiteral("go forward ten meters")});
}

TEST_F(VoiceControllerTest, ControlSwitchesToAgentOnceAndForTheRun) {
    c.triggerDown();
    // Control during the press switches to agent, and its release does not switch back.
    c.controlChanged(true);
    EXPECT_EQ(state.mode(), VoiceMode::agent);
    c.controlChanged(false);
    EXPECT_EQ(state.mode(), VoiceMode::agent);
    c.cancelListening(false);

    // With the agent disabled, Control leaves dictation as it is.
    AppSettings::shared().setAgentEnabled(false);
    c.triggerDown();
    c.controlChanged(true);
    EXPECT_EQ(state.mode(), VoiceMode::dictation);
    c.controlChanged(false);
    c.cancelListening(false);

    // Control already held at the press: agent mode from the start.
    AppSettings::shared().setAgentEnabled(true);
    c.controlChanged(true);
    c.triggerDown();
    EXPECT_EQ(state.mode(), VoiceMode::agent);
}

TEST_F(VoiceControllerTest, AnotherKeySoonAfterThePressCancelsSilently) {
    c.triggerDown();
    // 500 ms after the press another key cancels silently; at 1500 ms it no longer does.
    rig.advance(500);
    c.otherKeyPressed();
    EXPECT_EQ(state.stage(), Stage::idle);

    c.triggerDown();
    rig.advance(1500);
    c.otherKeyPressed();
    EXPECT_EQ(state.stage(), Stage::listening);
}

TEST_F(VoiceControllerTest, EscapeWhileListeningCancelsWithFeedback) {
    c.triggerDown();
    // Escape while listening shows "Cancelado" for 700 ms without counting an error.
    c.escapePressed();
    EXPECT_EQ(state.stage(), Stage::error);
    EXPECT_EQ(state.statusText(), QStringLiteral("Cancelado"));
    EXPECT_EQ(state.errorCount(), 0);
    rig.advance(699);
    EXPECT_EQ(state.stage(), Stage::error);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);
}

TEST_F(VoiceControllerTest, SuspendedIgnoresPresses) {
    // While suspended a press changes nothing; after resuming, a press listens again.
    c.setSuspended(true);
    c.triggerDown();
    EXPECT_EQ(state.stage(), Stage::idle);
    c.triggerUp();
    c.setSuspended(false);
    c.triggerDown();
    EXPECT_EQ(state.stage(), Stage::listening);
}

TEST_F(VoiceControllerTest, PressesDuringProcessingOrConfirmingDoNothing) {
    for (Stage s : {Stage::processing, Stage::confirming}) {
        // Both stages are set directly; a press changes neither.
        state.setStage(s);
        c.triggerDown();
        EXPECT_EQ(state.stage(), s);
        c.triggerUp();
    }
    // During an answer a press starts agent listening, control or not.
    c.showAnswer(QStringLiteral("Está feito."));
    c.triggerDown();
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_EQ(state.mode(), VoiceMode::agent);
}

// ---------------------------------------------------------------------------------------------
// Answers

TEST_F(VoiceControllerTest, AnAnswerShownWithoutSpeechLeavesAfterItsDelay) {
    // The trailing space still leaves the text ending in a question, so a reply is awaited; the
    // answer leaves after 5000 ms.
    c.showAnswer(QStringLiteral("Você quer que eu envie? "));
    EXPECT_EQ(state.stage(), Stage::answer);
    EXPECT_TRUE(state.awaitingReply());
    rig.advance(4999);
    EXPECT_EQ(state.stage(), Stage::answer);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);

    c.showAnswer(QStringLiteral("Pronto."));
    EXPECT_FALSE(state.awaitingReply());
    // With no question and no speech to stop, a single Escape dismisses the answer.
    c.escapePressed();
    EXPECT_EQ(state.stage(), Stage::idle);
}

TEST_F(VoiceControllerTest, NewConversationForgetsTurns) {
    c.showAnswer(QStringLiteral("Quer mais?"));
    EXPECT_TRUE(state.awaitingReply());
    state.setConversationTurns(2);
    // Forgets the reply window, the turn count and the conversation's turns and history.
    c.newConversation();
    EXPECT_FALSE(state.awaitingReply());
    EXPECT_EQ(state.conversationTurns(), 0);
    EXPECT_TRUE(c.conversation().turns.empty());
    EXPECT_TRUE(c.conversation().history().empty());
}

// ---------------------------------------------------------------------------------------------
// Confirmations

namespace {
ActionPreview editablePreview() {
    ActionPreview p;
    p.title = QStringLiteral("Enviar mensagem");
    // The card shows the editable value as the draft text, which the person may change before
    // approving.
    p.editableKey = QStringLiteral("text");
    p.editableValue = QStringLiteral("Olá");
    return p;
}
} // namespace

TEST_F(VoiceControllerTest, ApproveReturnsTheEditedDraft) {
    // Set first to show that the card returns to the stage it found once resolved.
    state.setStage(Stage::processing);
    auto pending = c.agentConfirm(editablePreview());
    EXPECT_EQ(state.stage(), Stage::confirming);
    EXPECT_EQ(state.draftText(), QStringLiteral("Olá"));
    ASSERT_TRUE(state.pendingAction());
    state.setDraftText(QStringLiteral("Olá, Ana"));
    c.resolveConfirmation(true);
    const Confirmation answer = test::await(std::move(pending));
    EXPECT_EQ(answer.choice, Confirmation::Choice::approve);
    EXPECT_EQ(answer.editedValue, QStringLiteral("Olá, Ana"));
    // No e-mail on the card, so there are no edits.
    EXPECT_TRUE(answer.edits.empty());
    EXPECT_FALSE(state.pendingAction());
    EXPECT_EQ(state.stage(), Stage::processing);

    // A second tap finds nothing pending and changes nothing.
    state.setDraftText(QStringLiteral("x"));
    // A second resolve finds nothing pending and touches neither the draft nor the stage.
    c.resolveConfirmation(false);
    EXPECT_EQ(state.draftText(), QStringLiteral("x"));
    EXPECT_EQ(state.stage(), Stage::processing);
}

TEST_F(VoiceControllerTest, DeclineAndAlternateReportWhatWasGathered) {
    ActionPreview withEmail = editablePreview();
    EmailDraft draft;
    draft.subject = QStringLiteral("Reunião");
    withEmail.email = draft;
    withEmail.alternateLabel = QStringLiteral("Abrir rascunho");
    for (auto choice : {Confirmation::Choice::decline, Confirmation::Choice::alternate}) {
        // Both choices report the editable value and the e-mail draft's arguments as gathered.
        auto pending = c.agentConfirm(withEmail);
        EXPECT_EQ(state.emailDraft().subject, QStringLiteral("Reunião"));
        if (choice == Confirmation::Choice::decline)
            c.resolveConfirmation(false);
        else
            c.resolveAlternate();
        const Confirmation answer = test::await(std::move(pending));
        EXPECT_EQ(answer.choice, choice);
        EXPECT_EQ(answer.editedValue, QStringLiteral("Olá"));
        EXPECT_EQ(answer.edits, draft.arguments());
    }
}

// A card replaced by another, or abandoned by Escape or a new listening, lets its agent go on
// with a decline.
TEST_F(VoiceControllerTest, AReplacedOrAbandonedConfirmationIsDeclined) {
    auto first = c.agentConfirm(editablePreview());
    // Opening a second card declines the first one.
    auto second = c.agentConfirm(editablePreview());
    EXPECT_EQ(test::await(std::move(first)).choice, Confirmation::Choice::decline);
    EXPECT_TRUE(c.hasPendingConfirmation());
    c.escapePressed(); // typed elsewhere just as the card went up: it stays
    EXPECT_TRUE(c.hasPendingConfirmation());
    // After 400 ms Escape abandons the card, which declines it.
    rig.advance(400);
    c.escapePressed();
    EXPECT_EQ(test::await(std::move(second)).choice, Confirmation::Choice::decline);
    EXPECT_FALSE(c.hasPendingConfirmation());
}

// ---------------------------------------------------------------------------------------------
// Spoken answers, through the neural voice on loopback.

class SpokenAnswerTest : public VoiceControllerTest {
protected:
    void SetUp() override {
        // Answers are spoken; the speech server answers its check with "ok" and each speech
        // request with a WAV of a long sentence.
        AppSettings::shared().setSpeakAnswers(true);
        rig.speech().on("GET", QStringLiteral("/"), test::HttpResponse::text("ok"));
        // A long sentence, so that the speech lasts while the test acts.
        rig.speech().on("POST", QStringLiteral("/v1/audio/speech"),
                        {200,
                         {},
                         test::SpeechServerScript::espeakWav(QStringLiteral(
                             "Esta é uma resposta bem longa para ouvir com calma."))});
    }
};

TEST_F(SpokenAnswerTest, EscapeFirstStopsTheSpeechThenDismisses) {
    c.showAnswer(QStringLiteral("Está feito."));
    // Speaking is set as soon as the answer is shown; the wait is for the speaker itself to start.
    EXPECT_TRUE(state.isSpeaking());
    ASSERT_TRUE(test::spinUntil([&] { return rig.speaker().isSpeaking(); }));
    // The first Escape only stops the speech and the answer stays; the second dismisses it.
    c.escapePressed();
    EXPECT_FALSE(state.isSpeaking());
    EXPECT_EQ(state.stage(), Stage::answer);
    c.escapePressed();
    EXPECT_EQ(state.stage(), Stage::idle);
}

// The end of the speech of an answer already dismissed, or left for a new listening,
// changes nothing.
TEST_F(SpokenAnswerTest, ALateSpeechCompletionChangesNothing) {
    // Follow-ups always listen after speech, unless the answer is gone or replaced.
    AppSettings::shared().setFollowUpMode(FollowUpMode::always);
    QSignalSpy idle(&rig.speaker(), &Speaker::idle);
    c.showAnswer(QStringLiteral("Está feito."));
    c.dismissAnswer();
    ASSERT_TRUE(test::spinUntil([&] { return idle.count() > 0; }));
    EXPECT_EQ(state.stage(), Stage::idle);
    // The dismissed answer leaves no pending timer behind when its speech ends.
    EXPECT_EQ(rig.clock().pendingTimers(), 0);

    c.showAnswer(QStringLiteral("Está feito."));
    idle.clear();
    // A press during the answer starts listening by hand, which the end of the speech does not
    // turn into a follow-up.
    c.triggerDown(); // a follow-up by hand
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_FALSE(c.isFollowUpListening());
    ASSERT_TRUE(test::spinUntil([&] { return idle.count() > 0; }));
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_FALSE(c.isFollowUpListening());
}

// After the speech, a question starts follow-up listening without the key.
TEST_F(SpokenAnswerTest, AQuestionSpokenListensForTheReply) {
    c.showAnswer(QStringLiteral("Quer que eu envie?"));
    // Once the speech ends, the question starts hands-free agent listening without a press.
    ASSERT_TRUE(rig.waitForStage(Stage::listening));
    EXPECT_TRUE(c.isFollowUpListening());
    EXPECT_TRUE(state.handsFree());
    EXPECT_EQ(state.mode(), VoiceMode::agent);
    EXPECT_FALSE(state.isSpeaking());
    // With no reply begun yet, the answer comes back with its text.
    c.returnToAnswerFromFollowUp();
    EXPECT_EQ(state.stage(), Stage::answer);
    EXPECT_EQ(state.answerText(), QStringLiteral("Quer que eu envie?"));
}

// Stopping the speech by hand never opens the microphone, whatever the follow-up setting:
// the answer stays and leaves after its delay; a second Escape dismisses it at once.
TEST_F(SpokenAnswerTest, StoppingTheSpeechNeverListensForAFollowUp) {
    // Follow-ups are set to always, so only the stopping of the speech keeps the microphone shut.
    AppSettings::shared().setFollowUpMode(FollowUpMode::always);
    struct Case {
        const char* name;
        bool byEscape;
    } cases[] = {{"Escape", true}, {"speech toggle", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.showAnswer(QStringLiteral("Quer que eu envie?"));
        ASSERT_TRUE(test::spinUntil([&] { return rig.speaker().isSpeaking(); }));
        if (k.byEscape)
            c.escapePressed();
        else
            c.toggleSpeech();
        EXPECT_FALSE(state.isSpeaking());
        // Lets the stopped speech's completion be delivered before the stage is checked.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(); // the stopped speech's completion comes
        EXPECT_EQ(state.stage(), Stage::answer);
        EXPECT_FALSE(c.isFollowUpListening());
        if (k.byEscape) {
            c.escapePressed();
            EXPECT_EQ(state.stage(), Stage::idle);
        } else {
            // Stopped with the toggle, the answer stays 6000 ms: still shown at 5999, idle at
            // 6000.
            rig.advance(5999);
            EXPECT_EQ(state.stage(), Stage::answer);
            rig.advance(1);
            EXPECT_EQ(state.stage(), Stage::idle);
        }
    }
}

// While the person works in the notch the answer stays, and the follow-up waits.
TEST_F(SpokenAnswerTest, AnEngagedNotchHoldsTheFollowUpBack) {
    bool engaged = true;
    c.setNotchEngaged([&] { return engaged; });
    c.showAnswer(QStringLiteral("Quer que eu envie?"));
    ASSERT_TRUE(test::spinUntil([&] { return rig.speaker().isSpeaking(); }));
    ASSERT_TRUE(test::spinUntil([&] { return !state.isSpeaking(); }, 60000));
    // While engaged, the answer stays 1000 ms after the speech has ended.
    rig.advance(1000);
    EXPECT_EQ(state.stage(), Stage::answer);
    engaged = false;
    // 250 ms after the notch is let go, follow-up listening starts.
    rig.advance(250);
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_TRUE(c.isFollowUpListening());

    // A reply already begun is not thrown away by pointing at the notch.
    state.setLiveText(QStringLiteral("sim"));
    // Live text shows a reply has begun, so going back to the answer is refused.
    c.returnToAnswerFromFollowUp();
    EXPECT_EQ(state.stage(), Stage::listening);

    // Before it began, the answer comes back at once, without passing through idle.
    QList<Stage> stages;
    QObject::connect(&state, &AppState::stageChanged, [&] { stages << state.stage(); });
    state.setLiveText({});
    c.returnToAnswerFromFollowUp();
    // The only stage change is straight to the answer; idle is never passed.
    EXPECT_EQ(stages, QList<Stage>{Stage::answer});
    EXPECT_FALSE(state.handsFree());
    EXPECT_FALSE(c.isFollowUpListening());
    // The answer then leaves after its 5000 ms.
    rig.advance(4999);
    EXPECT_EQ(state.stage(), Stage::answer);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);
}

TEST_F(VoiceControllerTest, AnEngagedNotchHoldsTheDismissalBack) {
    bool engaged = true;
    c.setNotchEngaged([&] { return engaged; });
    c.showAnswer(QStringLiteral("Pronto."));
    // While engaged, the dismissal is held past 6000 ms; once let go it comes 250 ms later.
    rig.advance(6000);
    EXPECT_EQ(state.stage(), Stage::answer);
    engaged = false;
    rig.advance(249);
    EXPECT_EQ(state.stage(), Stage::answer);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);

    // A wait given up ends with a cancellation.
    engaged = true;
    CancelToken cancel;
    auto waiting = c.waitWhileNotchEngaged(cancel);
    cancel.cancel();
    // A cancelled wait ends with Cancelled thrown.
    EXPECT_THROW(test::await(std::move(waiting)), Cancelled);
    c.setNotchEngaged(nullptr);
    // With no notch callback the wait ends at once.
    test::await(c.waitWhileNotchEngaged());
}

// A typed request runs only when nothing else does; otherwise the caller is told why.
TEST_F(VoiceControllerTest, ATypedRequestIsTakenOnlyWhenNothingElseRuns) {
    struct Case {
        Stage stage;
        const char* text;
        std::optional<TypedRequestError::Kind> refusal;
    } cases[] = {
        {Stage::idle, " que horas são?\n", std::nullopt},
        {Stage::success, "que horas são?", std::nullopt},
        {Stage::error, "que horas são?", std::nullopt},
        {Stage::answer, "e amanhã?", std::nullopt},
        {Stage::idle, " \n\t", TypedRequestError::Kind::blank},
        {Stage::listening, "que horas são?", TypedRequestError::Kind::busy},
        {Stage::processing, "que horas são?", TypedRequestError::Kind::busy},
        {Stage::confirming, "que horas são?", TypedRequestError::Kind::busy},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.stage));
        rig.context.appName = QStringLiteral("Notas");
        if (k.stage == Stage::answer)
            c.showAnswer(QStringLiteral("Pronto."));
        else
            state.setStage(k.stage);
        state.setMode(VoiceMode::dictation);
        state.setLiveText({});
        const auto refusal = c.submitTyped(QString::fromUtf8(k.text));
        ASSERT_EQ(refusal.has_value(), k.refusal.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->kind(), *k.refusal);
            EXPECT_FALSE(refusal->message().isEmpty());
            // A refusal leaves the stage and the mode as they were.
            EXPECT_EQ(state.stage(), k.stage);
            EXPECT_EQ(state.mode(), VoiceMode::dictation);
            continue;
        }
        EXPECT_EQ(state.stage(), Stage::processing);
        EXPECT_EQ(state.mode(), VoiceMode::agent);
        EXPECT_EQ(state.liveText(), QString::fromUtf8(k.text).trimmed());
        EXPECT_EQ(state.targetAppName(), QStringLiteral("Notas"));
        // Escape and 700 ms bring the accepted request back to idle before the next case.
        c.escapePressed();
        rig.advance(700);
        EXPECT_EQ(state.stage(), Stage::idle);
    }
}

// With no input device the person is told so, and no permission is asked for.
TEST(VoiceControllerMicrophone, NoInputDeviceIsNotAPermissionProblem) {
    struct Case {
        bool device, granted;
        const char* status;
        int asked;
    } cases[] = {
        {false, false, "Nenhum microfone disponível.", 0},
        {false, true, "Nenhum microfone disponível.", 0},
        {true, false, "Permita o acesso ao microfone", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        // A missing file stands for no input device.
        VoiceRig rig(k.device ? test::RecordedSpeech::goForwardPath()
                              : test::home() + QStringLiteral("/nenhum-microfone.raw"));
        rig.microphoneGranted = k.granted;
        rig.controller().triggerDown();
        EXPECT_EQ(rig.state().stage(), Stage::error);
        EXPECT_EQ(rig.state().statusText(), QString::fromUtf8(k.status));
        EXPECT_EQ(rig.state().errorCount(), 1);
        // Permission is asked once, and only when a device exists but access is not granted.
        EXPECT_EQ(rig.microphoneAsked, k.asked);
    }
}

// A press that cannot listen shows its reason alone: the words of the dictation before are
// not shown under it as if they had been heard now.
TEST(VoiceControllerMicrophone, ARefusedPressShowsNoWordsOfTheDictationBefore) {
    struct Case {
        const char* what;
        std::function<void(test::FakeAudioInput::Log&, VoiceRig&)> take;
        const char* status;
    } cases[] = {
        {"microphone unplugged", [](auto& log, auto&) { log.format = AudioFormat{}; },
         "Nenhum microfone disponível."},
        {"access withdrawn", [](auto&, auto& rig) { rig.microphoneGranted = false; },
         "Permita o acesso ao microfone"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::FakeAudioInput::Log log;
        VoiceRig rig(std::make_unique<test::FakeAudioInput>(log),
                     std::make_shared<test::FakeSpeechEngine>(QStringLiteral("oi tudo bem")));
        AppSettings::shared().setAiCleanupEnabled(false);
        AppState& state = rig.state();
        rig.controller().triggerDown();
        ASSERT_EQ(state.stage(), Stage::listening);
        // A first dictation succeeds and leaves "oi tudo bem" as the live text.
        rig.advance(1200);
        rig.controller().triggerUp();
        ASSERT_TRUE(rig.waitForStage(Stage::success));
        ASSERT_EQ(state.liveText(), QStringLiteral("oi tudo bem"));
        rig.advance(900);
        ASSERT_EQ(state.stage(), Stage::idle);

        // Then the device or the access is taken away; the next press fails and clears the old
        // words.
        k.take(log, rig);
        rig.controller().triggerDown();
        EXPECT_EQ(state.stage(), Stage::error);
        EXPECT_EQ(state.statusText(), QString::fromUtf8(k.status));
        EXPECT_EQ(state.liveText(), QString());
        rig.controller().triggerUp();
    }
}

// The microphone opens on the audio thread, after listening has begun: one that would not
// open ends the listening with its message, and the next press listens again.
TEST(VoiceControllerMicrophone, AMicrophoneThatWouldNotOpenEndsTheListening) {
    test::FakeAudioInput::Log log;
    VoiceRig rig(std::make_unique<test::FakeAudioInput>(log),
                 std::make_shared<test::FakeSpeechEngine>(QStringLiteral("oi")));
    rig.controller().triggerDown();
    ASSERT_EQ(rig.state().stage(), Stage::listening);
    // The fake input ends with an error after the listening has begun.
    test::FakeAudioInput::finish(log, AudioInputError(QStringLiteral("O microfone está ocupado.")));
    ASSERT_TRUE(rig.waitForStage(Stage::error));
    EXPECT_EQ(rig.state().statusText(), QStringLiteral("O microfone está ocupado."));
    // The failed input is stopped once; the next press starts it again, the second start.
    EXPECT_EQ(log.stops, 1);
    rig.controller().triggerUp();
    rig.advance(3000);
    EXPECT_EQ(rig.state().stage(), Stage::idle);
    rig.controller().triggerDown();
    EXPECT_EQ(rig.state().stage(), Stage::listening);
    EXPECT_EQ(log.starts, 2);
}

// Listening is announced once the microphone hears: its time starts with the first audio, not
// at the press, which a busy machine answers a while before the device opens. A late buffer of
// a listening already cancelled starts nothing of the next one.
TEST(VoiceControllerMicrophone, ListeningIsTimedFromTheFirstAudio) {
    test::FakeAudioInput::Log log;
    VoiceRig rig(std::make_unique<test::FakeAudioInput>(log),
                 std::make_shared<test::FakeSpeechEngine>(QStringLiteral("oi")));
    AppState& state = rig.state();
    const AudioBuffer silence{log.format, QByteArray(1024 * log.format.bytesPerFrame(), 0)};

    rig.controller().triggerDown();
    ASSERT_EQ(state.stage(), Stage::listening);
    // The first listening's tap is kept so it can deliver a late buffer once the next listening
    // has begun.
    const AudioInput::Tap first = log.tap;
    rig.controller().escapePressed();
    ASSERT_EQ(state.stage(), Stage::error);
    rig.controller().triggerUp();
    rig.advance(3000);
    ASSERT_EQ(state.stage(), Stage::idle);

    rig.controller().triggerDown();
    ASSERT_EQ(state.stage(), Stage::listening);
    // The old tap's buffer does not mark the new listening as heard.
    first(silence);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.listeningSince().has_value());
    rig.advance(700); // the device takes its time to open
    const QDateTime heardAt = rig.clock().now();
    // The first buffer of the new tap sets the start to the clock's time then, 700 ms after the
    // press.
    log.tap(silence);
    ASSERT_TRUE(test::spinUntil([&] { return state.listeningSince().has_value(); }));
    EXPECT_EQ(*state.listeningSince(), heardAt);
    rig.advance(100);
    // Later buffers leave the start where it was.
    log.tap(silence);
    QCoreApplication::processEvents();
    EXPECT_EQ(*state.listeningSince(), heardAt);
}

// A paste that did not go in is a failure that says where the text is; it is still recorded.
TEST(VoiceControllerPaste, AFailedPasteIsShownAsAFailure) {
    VoiceRig rig(test::RecordedSpeech::goForwardPath());
    rig.onPaste = [](const QString&) {
        // A paste that fails with the Ctrl+V chord gives a message naming the clipboard and
        // Ctrl+V.
        throw TextInserterError(TextInserterError::Kind::notPasted,
                                DesktopError(DesktopError::Kind::unreachable),
                                PasteChord::controlV);
    };
    rig.answerCleanup(QStringLiteral("go forward ten meters"),
                      QStringLiteral("Go forward ten meters."));
    const int errors = rig.state().errorCount();
    rig.holdAndSpeak();
    ASSERT_TRUE(rig.waitForStage(Stage::error));
    EXPECT_EQ(rig.state().statusText(),
              QStringLiteral(
                  "Não consegui colar: o texto está na área de transferência; cole com Ctrl+V"));
    EXPECT_EQ(rig.state().errorCount(), errors + 1);
    // The failed paste is still recorded with the cleaned text.
    EXPECT_EQ(HistoryStore::shared().entries().first().output,
              QStringLiteral("Go forward ten meters."));
}

// The snapshot's text before the caret may come only while the person speaks, or after: the
// dictation waits for it and joins to it. Escape while it is still awaited ends the request,
// and nothing is pasted.
TEST(VoiceControllerSnapshot, TheDictationJoinsToTheSnapshotCompletedLate) {
    ScreenSnapshot taken;
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape while it is awaited" : "completed late");
        VoiceRig rig(test::RecordedSpeech::goForwardPath());
        // Each snapshot starts pending with only the app name; taken is shared so the test can
        // complete it later.
        rig.snapshots = [&taken] {
            taken = ScreenSnapshot::pending(ScreenContext{.appName = QStringLiteral("Editor")});
            return taken;
        };
        rig.answerCleanup(QStringLiteral("go forward ten meters"),
                          QStringLiteral("Go forward ten meters."));
        QSignalSpy settled(&rig.controller(), &VoiceController::turnSettled);
        rig.holdAndSpeak();
        // The app name of the pending snapshot is already the target.
        EXPECT_EQ(rig.state().targetAppName(), QStringLiteral("Editor"));
        ASSERT_FALSE(taken.isComplete());
        if (escape) {
            rig.controller().escapePressed();
            EXPECT_EQ(rig.state().statusText(), QStringLiteral("Cancelado"));
            ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }, 60000));
            EXPECT_TRUE(rig.pasted.isEmpty());
            continue;
        }
        ScreenContext whole = taken.context();
        whole.textBeforeCursor = QStringLiteral("Primeiro passo:");
        // Completing it with text before the caret lets the dictation join with a leading blank.
        taken.complete(whole);
        ASSERT_TRUE(rig.waitForStage(AppState::Stage::success));
        EXPECT_EQ(rig.pasted, QStringList{QStringLiteral(" Go forward ten meters.")});
    }
}

/*
 * Checks how an answer is shown, spoken and dismissed. Timing runs on a hand-moved clock. Speech
 * is real: a loopback HTTP server stands in for the neural voice and returns one rendered WAV. The
 * shared settings are set again before each test, because the cases change them. Fixture members
 * are built in declaration order, so the server, speaker and presenter can each take what was
 * built before them.
 */
#include "speech/AnswerPresenter.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "platform/linux/QtAudioPlayer.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "support/Async.h"
#include "support/LoopbackServer.h"
#include "support/SpeechServerScript.h"
#include "support/fakes/ManualClock.h"
#include "support/fakes/RecordingCues.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;
using Cue = Sounds::Cue;

namespace {

// An answer presenter whose speech is the neural voice on loopback saying one short sentence.
class AnswerPresenterTest : public ::testing::Test {
protected:
    // AppSettings::shared() is one object for the whole process, so every test starts from these
    // values: answers not spoken, agent on, follow-up only when asked, neural voice.
    void SetUp() override {
        AppSettings& s = AppSettings::shared();
        s.setSpeakAnswers(false);
        s.setAgentEnabled(true);
        s.setFollowUpMode(FollowUpMode::whenAsked);
        s.setVoiceEngine(VoiceEngine::neural);
        // The root path answers "ok", and every speech request gets the same WAV of "Pronto.",
        // whatever text it asks for.
        http.on("GET", QStringLiteral("/"), test::HttpResponse::text("ok"));
        http.on("POST", QStringLiteral("/v1/audio/speech"),
                {200, {}, test::SpeechServerScript::espeakWav(QStringLiteral("Pronto."))});
        presenter.onFollowUp = [this] { ++followUps; };
    }

    // Timers still scheduled on the manual clock; zero means no dismissal or recheck is waiting.
    int pending() const { return clock.pendingTimers(); }

    ManualClock clock;
    AppState state;
    test::LoopbackServer http;
    // Declared after http so that http.port() is already valid when the options are built.
    TTSServer server{TTSServer::Options{QStringLiteral("127.0.0.1"), http.port()}};
    Speaker speaker{nullptr, std::make_unique<QtAudioPlayer>(), &server, &AppSettings::shared()};
    test::RecordingCues cues;
    // Declared last because it holds references to the state, settings, speaker, clock and cues
    // above it.
    AnswerPresenter presenter{state, AppSettings::shared(), speaker, clock, cues};
    int followUps = 0;
};

} // namespace

TEST(AnswerPresenterRules, AnAnswerStaysByItsLengthOrSixSecondsAfterItsSpeech) {
    struct Case {
        int words;
        bool afterSpeech;
        int ms;
    } cases[] = {{3, false, 5000},   {9, false, 5000},   {12, false, 6000}, {30, false, 12000},
                 {69, false, 25000}, {90, false, 25000}, {3, true, 6000},   {90, true, 6000}};
    for (const auto& k : cases) {
        // Builds k.words copies of "p" joined by spaces; for example, 3 gives "p p p".
        const QString text = QStringList(k.words, QStringLiteral("p")).join(u' ');
        EXPECT_EQ(AnswerPresenter::answerDelay(text, k.afterSpeech), Clock::Duration(k.ms))
            << k.words << " " << k.afterSpeech;
    }
    // Whitespace after the last question mark still counts as ending with a question; a question
    // followed by another sentence does not.
    EXPECT_TRUE(AnswerPresenter::endsWithQuestion(QStringLiteral("Quer? \n")));
    EXPECT_FALSE(AnswerPresenter::endsWithQuestion(QStringLiteral("Quer? Pronto.")));
}

TEST_F(AnswerPresenterTest, AReplyIsListenedForByTheSettings) {
    struct Case {
        bool agent;
        FollowUpMode mode;
        const char* text;
        bool listen;
    } cases[] = {
        {true, FollowUpMode::never, "Quer?", false},
        {true, FollowUpMode::always, "Feito.", true},
        {true, FollowUpMode::whenAsked, "Quer? ", true},
        {true, FollowUpMode::whenAsked, "Feito.", false},
        {false, FollowUpMode::always, "Quer?", false},
    };
    for (const auto& k : cases) {
        AppSettings::shared().setAgentEnabled(k.agent);
        AppSettings::shared().setFollowUpMode(k.mode);
        EXPECT_EQ(presenter.shouldListenForFollowUp(QString::fromUtf8(k.text)), k.listen) << k.text;
    }
}

// Unspoken, an answer plays the success sound and leaves after its delay, but not while the
// person works in the notch: it leaves at the first look after they let go.
TEST_F(AnswerPresenterTest, AnUnspokenAnswerLeavesAfterItsDelayUnlessTheNotchHoldsIt) {
    bool engaged = true;
    // Polled when the delay runs out and at each recheck after that, so flipping `engaged` takes
    // effect at the next look.
    presenter.notchEngaged = [&] { return engaged; };
    presenter.show(QStringLiteral("um dois três"));
    EXPECT_EQ(state.stage(), Stage::answer);
    EXPECT_EQ(state.answerText(), QStringLiteral("um dois três"));
    EXPECT_EQ(cues.played, std::vector<Cue>{Cue::success});
    // 5000 ms is the delay for three unspoken words. The notch is held then, and also through the
    // three rechecks that follow.
    clock.advance(Clock::Duration(5000));
    clock.advance(AnswerPresenter::notchRecheck * 3);
    EXPECT_EQ(state.stage(), Stage::answer);
    engaged = false;
    clock.advance(AnswerPresenter::notchRecheck);
    EXPECT_EQ(state.stage(), Stage::idle);
    EXPECT_EQ(pending(), 0);
}

// A newer answer, a listening that takes over, or a return after an abandoned follow-up each
// own the dismissal from then on.
TEST_F(AnswerPresenterTest, OnlyTheLatestAnswerIsDismissed) {
    presenter.show(QStringLiteral("primeira"));
    clock.advance(Clock::Duration(4000));
    // Shown 4000 ms into the first answer's delay. The stage still reads answer when the first
    // 5000 ms have passed, and dismissal comes only 5000 ms after this show.
    presenter.show(QStringLiteral("segunda"));
    clock.advance(Clock::Duration(4999));
    EXPECT_EQ(state.stage(), Stage::answer);
    clock.advance(Clock::Duration(1));
    EXPECT_EQ(state.stage(), Stage::idle);

    presenter.show(QStringLiteral("terceira"));
    // After leave() a listening can take the stage, and no timer is left that could send it back
    // to idle.
    presenter.leave();
    state.setStage(Stage::listening);
    clock.advance(Clock::Duration(30'000));
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_EQ(pending(), 0);

    // Returning to the answer starts a fresh delay of its own: 5000 ms for one word.
    presenter.returnTo(QStringLiteral("terceira"));
    EXPECT_EQ(state.stage(), Stage::answer);
    clock.advance(Clock::Duration(5000));
    EXPECT_EQ(state.stage(), Stage::idle);
}

// Spoken to its end, an answer that wants a reply opens the follow-up; one that does not, or
// whose speech the person stopped, leaves six seconds later and opens nothing.
TEST_F(AnswerPresenterTest, TheEndOfTheSpeechOpensTheFollowUpOrTheDismissal) {
    // On for every case below; SetUp turns it off again for the next test.
    AppSettings::shared().setSpeakAnswers(true);
    struct Case {
        const char* text;
        bool stopByPerson;
        int followUps;
    } cases[] = {{"Quer mais?", false, 1}, {"Pronto.", false, 0}, {"Quer mais?", true, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        followUps = 0;
        presenter.show(QString::fromUtf8(k.text));
        EXPECT_TRUE(state.isSpeaking());
        // The success cue is not played while the answer is being spoken.
        EXPECT_TRUE(cues.played.empty());
        if (k.stopByPerson) {
            // Waits for audio to really start, so the toggle stops speech that is playing and does
            // not come before it.
            ASSERT_TRUE(test::spinUntil([&] { return speaker.isSpeaking(); }));
            presenter.toggleSpeech();
        }
        // Playback and HTTP run on the real event loop, so the test spins it instead of moving the
        // clock.
        ASSERT_TRUE(test::spinUntil([&] { return !state.isSpeaking(); }, 30000));
        // Waits until one outcome is visible: a follow-up fired, or a dismissal timer was
        // scheduled.
        test::spinUntil([&] { return followUps > 0 || pending() > 0; });
        EXPECT_EQ(followUps, k.followUps);
        if (k.followUps) {
            EXPECT_EQ(pending(), 0);
            // Clears the answer that opened the follow-up, so the next case starts fresh.
            presenter.dismiss();
            continue;
        }
        // Six seconds is the after-speech delay from answerDelay, whatever the answer's length.
        clock.advance(Clock::Duration(5999));
        EXPECT_EQ(state.stage(), Stage::answer);
        clock.advance(Clock::Duration(1));
        EXPECT_EQ(state.stage(), Stage::idle);
        EXPECT_EQ(followUps, 0);
    }
}

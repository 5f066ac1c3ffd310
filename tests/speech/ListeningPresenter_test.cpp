#include "speech/ListeningPresenter.h"

#include "audio/AudioRecorder.h"
#include "core/AppState.h"
#include "speech/ListeningSession.h"
#include "speech/LiveTranscriber.h"
#include "support/fakes/FakeAudioInput.h"
#include "support/fakes/FakeSpeechEngine.h"
#include "support/fakes/ManualClock.h"
#include "support/fakes/RecordingCues.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

struct ShownListening : ::testing::Test {
    test::FakeAudioInput::Log log;
    ListeningSession session{
        std::make_unique<AudioRecorder>(std::make_unique<test::FakeAudioInput>(log)),
        std::make_unique<LiveTranscriber>(
            std::make_shared<test::FakeSpeechEngine>(QStringLiteral("ok")))};
    AppState state;
    ManualClock clock;
    test::RecordingCues cues;
    ListeningPresenter presenter{state, session, clock, cues};
};

} // namespace

// The listening's own line shows while it listens and while its words are transcribed, never
// over what came after it; once the line empties during the transcription, that is what shows.
TEST_F(ShownListening, ItsLineShowsOnlyWhileItListensOrTranscribes) {
    const QString before = QStringLiteral("4 palavras");
    const QString fetching = QStringLiteral("Baixando modelo de voz… 34%");
    const struct Case {
        Stage stage;
        QString told;
        QString shown;
    } cases[] = {
        {Stage::listening, fetching, fetching},
        {Stage::listening, {}, {}},
        {Stage::processing, fetching, fetching},
        {Stage::processing, {}, QStringLiteral("Transcrevendo…")},
        {Stage::success, fetching, before},
        {Stage::notice, {}, before},
        {Stage::error, fetching, before},
        {Stage::answer, fetching, before},
        {Stage::idle, fetching, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stage));
        state.setStatusText(before);
        state.setStage(c.stage);
        session.onStatus(c.told);
        EXPECT_EQ(state.statusText(), c.shown);
    }
}

// The words heard so far show while it listens; a late partial does not overwrite what the
// request made of them. The next listening starts with no words, no line and no level.
TEST_F(ShownListening, ItsWordsShowWhileItListensAndTheNextStartsBlank) {
    const QList<float> silent(AppState::kLevelCount, 0.0f);
    state.setStage(Stage::listening);
    session.onPartial(QStringLiteral("go forward"));
    session.onLevel(0.5f);
    EXPECT_EQ(state.liveText(), QStringLiteral("go forward"));
    EXPECT_NE(state.levels(), silent);

    state.setStage(Stage::processing);
    presenter.processingBegan();
    session.onPartial(QStringLiteral("go forward ten"));
    EXPECT_EQ(state.liveText(), QStringLiteral("go forward"));
    EXPECT_EQ(state.statusText(), QStringLiteral("Transcrevendo…"));

    presenter.clear();
    EXPECT_TRUE(state.liveText().isEmpty());
    EXPECT_TRUE(state.statusText().isEmpty());
    EXPECT_EQ(state.levels(), silent);
}

// Its time and its start cue begin once the microphone hears, and only for a listening still
// under way: a device that opened after the release announces nothing.
TEST_F(ShownListening, ItIsAnnouncedOnceTheMicrophoneHears) {
    state.setStage(Stage::listening);
    clock.advance(Clock::Duration(700));
    session.onHearing();
    EXPECT_EQ(state.listeningSince(), clock.now());
    EXPECT_EQ(cues.played, std::vector{Sounds::Cue::start});

    state.setListeningSince(std::nullopt);
    state.setStage(Stage::processing);
    session.onHearing();
    EXPECT_FALSE(state.listeningSince());
    EXPECT_EQ(cues.played.size(), 1u);
}

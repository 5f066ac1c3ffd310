// When the pill's panel shows, hides and takes input, stage by stage, on an injected clock.
#include "core/AppSettings.h"
#include "speech/VoiceController.h"
#include "support/RecordedSpeech.h"
#include "support/VoiceRig.h"
#include "ui/pill/OverlayController.h"
#include "ui/shared/OverlayPanel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

// Each test gets a fresh rig playing the recorded speech, with the pill style set again because
// AppSettings is shared across tests.
class PillController : public ::testing::Test {
protected:
    void SetUp() override { AppSettings::shared().setOverlayStyle(OverlayStyle::pill); }

    // Lets the queued evaluation of the stage run.
    static void settle() { QCoreApplication::processEvents(); }
    void go(Stage stage) {
        state.setStage(stage);
        settle();
    }
    void advance(int ms) {
        rig.advance(ms);
        settle();
    }

    // Members are built in declaration order: state reads the rig, overlay reads state and panel
    // reads overlay, so moving one above what it uses would bind to an unbuilt object.
    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    AppState& state = rig.state();
    // The controller is reached through a callback, so the overlay asks the rig for it only when
    // needed.
    OverlayController overlay{state, [this]() -> VoiceController& { return rig.controller(); },
                              AppSettings::shared()};
    OverlayPanel& panel = overlay.panel();
};

} // namespace

TEST_F(PillController, FirstShownAtTheFirstStageChangeAndInputFollowsTheStage) {
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.size(), QSize(640, 460));
    // clicks means the panel takes the mouse; only confirming and answer do, and only confirming
    // also takes keys.
    const struct {
        Stage stage;
        bool clicks, allowsKey;
    } steps[] = {{Stage::listening, false, false}, {Stage::processing, false, false},
                 {Stage::confirming, true, true},  {Stage::answer, true, false},
                 {Stage::success, false, false},   {Stage::error, false, false},
                 {Stage::idle, false, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.stage));
        // Each stage passes through settle, so the checks see the evaluated stage, not the one
        // before it.
        go(s.stage);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.ignoresMouseEvents(), !s.clicks);
        EXPECT_EQ(panel.allowsKey(), s.allowsKey);
    }
}

TEST_F(PillController, HidesOnlyAfterAFullPauseAtIdle) {
    go(Stage::success);
    go(Stage::idle);
    // 500 ms into the pause, a new success restarts it.
    advance(500);
    // Another result within the pause cancels the hide; the next idle waits in full again.
    go(Stage::success);
    go(Stage::idle);
    advance(500);
    EXPECT_TRUE(panel.isVisible());
    advance(99);
    EXPECT_TRUE(panel.isVisible());
    // The pause is 600 ms: visible at 500 + 99, hidden at 600.
    advance(1);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PillController, ChangesWithinOneTurnAreEvaluatedOnceForTheLastStage) {
    // Both changes land before one settle, so only idle is evaluated and the pill never appears.
    state.setStage(Stage::listening);
    state.setStage(Stage::idle);
    settle();
    advance(1000);
    EXPECT_FALSE(panel.isVisible()) << "a stage that was over before the pill looked showed it";
}

TEST_F(PillController, FollowsTheStyleFromTheNextStageChange) {
    AppSettings::shared().setOverlayStyle(OverlayStyle::notch);
    go(Stage::listening);
    EXPECT_FALSE(panel.isVisible());
    // A style change alone moves nothing; it takes effect at the next stage change.
    AppSettings::shared().setOverlayStyle(OverlayStyle::pill);
    EXPECT_FALSE(panel.isVisible());
    go(Stage::processing);
    EXPECT_TRUE(panel.isVisible());
    AppSettings::shared().setOverlayStyle(OverlayStyle::notch);
    EXPECT_TRUE(panel.isVisible());
    go(Stage::success);
    EXPECT_FALSE(panel.isVisible());

    // Until there is another overlay, the application shows the pill whatever the style.
    overlay.setShowsPill([] { return true; });
    go(Stage::error);
    EXPECT_TRUE(panel.isVisible());
}

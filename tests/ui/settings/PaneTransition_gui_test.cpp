/*
 * Checks the animated switch between settings panes, with frames moved by hand through the
 * FrameSteps fixture. Each test shows a settings view, asks for another section, and follows the
 * transition overlay, the effect placed on the pane's frame, and the overlay's presence as the
 * clock advances. Deferred deletes are then delivered, so QPointers to the overlay read null once
 * it has removed itself. Reduced motion, set on the shared FrameClock, must either skip a switch
 * or end one that is under way.
 */
#include "support/FrameSteps.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/settings/PaneTransition.h"
#include "ui/settings/PaneTransitionMotion.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/panes/VocabularySettings.h"
#include "ui/shell/AppServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace nolvea;
using Section = SettingsSection;

namespace {

// Pending events run first. DeferredDelete events are then sent explicitly, because a plain
// processEvents call does not reliably carry out deleteLater, and without this the QPointers
// checked afterwards could still hold the overlay.
void deliverDeletes() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The settings view on screen, with frames given by a clock moved by hand.
class PaneSwitch : public test::FrameSteps {
protected:
    // The base SetUp runs first, so the hand-moved clock is in place before the view and its
    // animations exist. TearDown destroys the view before the base tears down for the same reason.
    void SetUp() override {
        FrameSteps::SetUp();
        view = std::make_unique<SettingsView>(AppServices::settings());
        view->resize(860, 620);
        view->show();
    }
    void TearDown() override {
        view.reset();
        FrameSteps::TearDown();
    }
    // Moves the clock by ms and then processes the events that the frames produced, so geometry,
    // effects and deletes are up to date before each check.
    void advance(int ms) {
        run(ms);
        QCoreApplication::processEvents();
    }
    // column is the scroll area's viewport, which the overlay must cover. paneFrame is the pane's
    // parent, which carries the graphics effect during a switch.
    QWidget* column() const { return view->findChild<QScrollArea*>()->viewport(); }
    QWidget* paneFrame() const { return view->pane()->parentWidget(); }

    std::unique_ptr<SettingsView> view;
};

TEST_F(PaneSwitch, TheOldPaneBlursAwayWhileTheNewOneComesIn) {
    EXPECT_EQ(view->transition(), nullptr) << "the first pane simply appears";
    view->setSection(Section::vocabulary);
    QPointer<PaneTransition> t = view->transition();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->parentWidget(), column());
    EXPECT_EQ(t->geometry(), column()->rect());
    EXPECT_NE(paneFrame()->graphicsEffect(), nullptr);
    EXPECT_EQ(t->presence(), 0);

    // 170 ms into the switch, presence lies strictly between the ends and matches
    // PaneTransitionMotion::presenceAt at 0.17, the same moment in seconds, within 0.08. A
    // screenshot of the mid-switch state is saved.
    advance(170);
    ASSERT_TRUE(t);
    EXPECT_GT(t->presence(), 0.2);
    EXPECT_LT(t->presence(), 0.95);
    EXPECT_NEAR(t->presence(), PaneTransitionMotion::presenceAt(0.17), 0.08);
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/settings-switching.png")));

    // The new pane takes typing while it comes in.
    auto* vocabulary = qobject_cast<VocabularySettings*>(view->pane());
    ASSERT_NE(vocabulary, nullptr);
    QTest::keyClicks(vocabulary->field(), "Tesmiro");
    EXPECT_EQ(vocabulary->field()->text(), "Tesmiro");

    // Two seconds is long past the switch. The overlay removes itself, so deletes are delivered
    // before the QPointer is checked, and the frame loses its effect.
    advance(2000);
    deliverDeletes();
    EXPECT_FALSE(t) << "the switch ends by itself";
    EXPECT_EQ(view->transition(), nullptr);
    EXPECT_EQ(paneFrame()->graphicsEffect(), nullptr) << "the pane draws plainly again";
}

// A second switch 100 ms into the first replaces the first overlay rather than stacking on it.
// Only one overlay stays in the column, and it starts again from zero presence; after two seconds
// none is left.
TEST_F(PaneSwitch, ASwitchMidWayTakesOverFromTheFirst) {
    view->setSection(Section::vocabulary);
    QPointer<PaneTransition> first = view->transition();
    advance(100);
    view->setSection(Section::agent);
    deliverDeletes();
    EXPECT_FALSE(first);
    EXPECT_EQ(column()->findChildren<PaneTransition*>().size(), 1);
    ASSERT_NE(view->transition(), nullptr);
    EXPECT_EQ(view->transition()->presence(), 0);
    advance(2000);
    deliverDeletes();
    EXPECT_TRUE(column()->findChildren<PaneTransition*>().isEmpty());
}

TEST_F(PaneSwitch, ReducedMotionReplacesThePaneAtOnce) {
    // With reduced motion on from the start, the section changes with no overlay and no effect on
    // the frame.
    FrameClock::shared().setReduceMotion(true);
    view->setSection(Section::about);
    EXPECT_EQ(view->transition(), nullptr);
    EXPECT_EQ(paneFrame()->graphicsEffect(), nullptr);

    // Asked for while a switch is under way: it ends where it was going.
    FrameClock::shared().setReduceMotion(false);
    view->setSection(Section::ai);
    QPointer<PaneTransition> t = view->transition();
    ASSERT_TRUE(t);
    advance(50);
    // Turning reduced motion on while the ai switch is running ends that overlay. Deletes are
    // delivered so the QPointer reads null, and the effect is gone.
    FrameClock::shared().setReduceMotion(true);
    deliverDeletes();
    EXPECT_FALSE(t);
    EXPECT_EQ(paneFrame()->graphicsEffect(), nullptr);
}

} // namespace

#include "core/Permissions.h"
#include "platform/PermissionProbe.h"
#include "support/fakes/FakePermissionProbe.h"
#include "support/fakes/ManualClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

TEST(Permissions, NotifiesOnlyWhenTheGrantedSetChanges) {
    auto probe = std::make_shared<test::FakePermissionProbe>();
    probe->granted = {int(PermissionKind::microphone)};
    Permissions p(probe);
    EXPECT_TRUE(p.isGranted(PermissionKind::microphone));
    QSignalSpy spy(&p, &Permissions::grantedChanged);
    p.refresh();
    EXPECT_EQ(spy.count(), 0);
    probe->granted.insert(int(PermissionKind::inputMonitoring));
    p.refresh();
    p.refresh();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(p.isGranted(PermissionKind::inputMonitoring));
    EXPECT_FALSE(p.isGranted(PermissionKind::accessibility));
}

TEST(Permissions, TheKeysBindingIsReadWithThemAndItsChangeNotified) {
    auto probe = std::make_shared<test::FakePermissionProbe>();
    Permissions permissions(probe);
    QSignalSpy changed(&permissions, &Permissions::grantedChanged);
    EXPECT_EQ(permissions.hotkeyBinding().route, HotkeyBinding::Route::keyListener);
    probe->binding.route = HotkeyBinding::Route::desktopCommand;
    permissions.refresh();
    EXPECT_EQ(permissions.hotkeyBinding().route, HotkeyBinding::Route::desktopCommand);
    EXPECT_EQ(changed.count(), 1);
    permissions.refresh();
    EXPECT_EQ(changed.count(), 1);
}

TEST(Permissions, RequestsAskOrOpenTheSettingsPage) {
    auto probe = std::make_shared<test::FakePermissionProbe>();
    Permissions p(probe);
    // Already decided (granted or not): the page opens instead of nothing.
    p.request(PermissionKind::microphone);
    EXPECT_EQ(probe->opened, QList<PermissionKind>{PermissionKind::microphone});
    probe->undetermined = true;
    p.request(PermissionKind::microphone);
    EXPECT_EQ(probe->microphoneRequests, 1);
    EXPECT_EQ(probe->opened.size(), 1);

    p.request(PermissionKind::accessibility);
    EXPECT_EQ(probe->opened.last(), PermissionKind::accessibility);
    probe->accessibilityAfterRequest = true;
    probe->opened.clear();
    p.request(PermissionKind::accessibility);
    EXPECT_TRUE(probe->opened.isEmpty());
    EXPECT_TRUE(p.isGranted(PermissionKind::accessibility)); // refreshed right away

    p.request(PermissionKind::inputMonitoring);
    EXPECT_EQ(probe->opened.last(), PermissionKind::inputMonitoring);
}

// The polling runs on a clock of the test's own.
class PermissionsPolling : public ::testing::Test {
protected:
    PermissionsPolling() { Clock::install(&clock); }
    ~PermissionsPolling() override { Clock::install(nullptr); }

    ManualClock clock;
    std::shared_ptr<test::FakePermissionProbe> probe =
        std::make_shared<test::FakePermissionProbe>();
};

TEST_F(PermissionsPolling, RefreshesEverySecondWithOneTimer) {
    Permissions p(probe);
    p.startPolling();
    p.startPolling();
    EXPECT_EQ(clock.pendingTimers(), 1);
    probe->granted.insert(int(PermissionKind::inputMonitoring));
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_FALSE(p.isGranted(PermissionKind::inputMonitoring));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(p.isGranted(PermissionKind::inputMonitoring));
}

// Two screens showing the permissions (the settings pane, the first run) poll at once; each
// re-read asks the desktop, so the polling ends when the last one stops or nothing is left
// to grant, and comes back when something is taken away while a screen still looks.
TEST_F(PermissionsPolling, LastsWhileAScreenLooksAndSomethingIsMissing) {
    using K = PermissionKind;
    Permissions p(probe);
    p.startPolling();
    p.startPolling();
    p.stopPolling();
    EXPECT_TRUE(p.isPolling()) << "one screen still looks";
    EXPECT_EQ(clock.pendingTimers(), 1);

    probe->granted = {int(K::microphone), int(K::accessibility), int(K::inputMonitoring)};
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(p.isGranted(K::inputMonitoring));
    EXPECT_FALSE(p.isPolling()) << "nothing left to grant";
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Taken away and noticed by a re-read (a request): the polling resumes.
    probe->granted.remove(int(K::accessibility));
    p.request(K::inputMonitoring);
    EXPECT_FALSE(p.isGranted(K::accessibility));
    EXPECT_TRUE(p.isPolling());

    p.stopPolling();
    EXPECT_FALSE(p.isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);
    // A stop too many does not leave the next screen's start without effect.
    p.stopPolling();
    p.startPolling();
    EXPECT_TRUE(p.isPolling());
    p.stopPolling();
    EXPECT_FALSE(p.isPolling());
}

TEST_F(PermissionsPolling, StartingReadsAtOnceAndNeedsNoTimerWhenAllIsGranted) {
    using K = PermissionKind;
    Permissions p(probe);
    // Granted while no screen looked.
    probe->granted = {int(K::microphone), int(K::accessibility), int(K::inputMonitoring)};
    QSignalSpy changed(&p, &Permissions::grantedChanged);
    p.startPolling();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(p.isGranted(K::microphone));
    EXPECT_FALSE(p.isPolling());
    EXPECT_EQ(clock.pendingTimers(), 0);
    p.stopPolling();
}

TEST(Permissions, KindsAreIdentifiedByTheirExactRawValue) {
    EXPECT_EQ(fromRawValue<PermissionKind>("inputMonitoring"), PermissionKind::inputMonitoring);
    EXPECT_FALSE(fromRawValue<PermissionKind>("Microphone"));
    EXPECT_EQ(rawValue(PermissionKind::accessibility), "accessibility");
}

} // namespace

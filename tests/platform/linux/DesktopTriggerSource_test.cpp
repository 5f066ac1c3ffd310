// The push-to-talk key as the desktop hands it over, turned into the trigger's key going down
// and up: the commands a desktop runs for a bound key (possibly out of order), and the global
// shortcuts portal, here a portal service of the test's own on a bus of its own (the desktops'
// portals need their whole desktop, and a person for their dialogs).
#include "platform/linux/DesktopTriggerSource.h"
#include "platform/linux/LinuxPermissionProbe.h"
#include "platform/linux/wayland/GlobalShortcutsPortal.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/PortalService.h"
#include "support/Printers.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

using namespace nolvea;
using namespace nolvea::test;
using Key = KeyEvent::Key;
using Action = HotkeyCommand::Action;

namespace {

// Lets failing checks print each event as the key's number with an arrow for down or up.
std::ostream& operator<<(std::ostream& os, const KeyEvent& e) {
    return os << int(e.key) << (e.pressed ? "↓" : "↑");
}

// The events a source hands its listener, in order.
struct Heard {
    QList<KeyEvent> events;
    // The sink keeps a pointer to this Heard, so the Heard must outlive every source it is handed
    // to.
    KeyEventSource::Sink sink() {
        return [this](const KeyEvent& e) { events << e; };
    }
    // Hands back the events so far and clears them, so each check sees only what came after the
    // last take.
    QList<KeyEvent> take() { return std::exchange(events, {}); }
};

KeyEvent down(Key k) {
    return {k, true};
}
KeyEvent up(Key k) {
    return {k, false};
}

// The third field of a command is its time, nullopt when it has none, and the second asks for the
// agent. From the cases: a release at 20 ahead of its press at 10 waits for the press, giving down
// then up; a release at 5 before a press at 10 is old and dropped, leaving the key down; a press
// at 15 or 20 after a release at 20 is a late repeat and dropped, while a press at 30 starts a new
// hold.
TEST(DesktopTriggerSource, CommandsBecomeTheTriggerKeyGoingDownAndUp) {
    struct Case {
        const char* what;
        QList<HotkeyCommand> commands;
        QList<KeyEvent> heard;
    };
    const Key m = Key::menu;
    const Key ctrl = Key::leftControl;
    // Agent commands wrap the trigger key in left Control going down first and up last; a toggle
    // is two full taps, each wrapped on its own.
    const Case cases[] = {
        {"a hold", {{Action::press, false, 10}, {Action::release, false, 20}}, {down(m), up(m)}},
        {"the agent: Control around the key",
         {{Action::press, true, 10}, {Action::release, true, 20}},
         {down(ctrl), down(m), up(m), up(ctrl)}},
        {"a release without --agent still lets Control go",
         {{Action::press, true, 10}, {Action::release, false, 20}},
         {down(ctrl), down(m), up(m), up(ctrl)}},
        {"a toggle is a double tap",
         {{Action::toggle, false, 10}},
         {down(m), up(m), down(m), up(m)}},
        {"a toggle for the agent",
         {{Action::toggle, true, 10}},
         {down(ctrl), down(m), up(m), up(ctrl), down(ctrl), down(m), up(m), up(ctrl)}},
        {"a release that outran its press waits for it",
         {{Action::release, false, 20}, {Action::press, false, 10}},
         {down(m), up(m)}},
        {"in the same clock tick the release still comes second",
         {{Action::release, false, 10}, {Action::press, false, 10}},
         {down(m), up(m)}},
        {"a release older than the press is an old one: the key stays down",
         {{Action::release, false, 5}, {Action::press, false, 10}},
         {down(m)}},
        {"a press issued before the release acted on is the held key's repeat, late: dropped",
         {{Action::press, false, 10}, {Action::release, false, 20}, {Action::press, false, 15}},
         {down(m), up(m)}},
        {"a repeat in the release's own clock tick is dropped too",
         {{Action::press, false, 10}, {Action::release, false, 20}, {Action::press, false, 20}},
         {down(m), up(m)}},
        {"a repeat late behind a release that outran the press is dropped",
         {{Action::release, false, 20}, {Action::press, false, 10}, {Action::press, false, 15}},
         {down(m), up(m)}},
        {"the next hold after a release is heard",
         {{Action::press, false, 10},
          {Action::release, false, 20},
          {Action::press, false, 30},
          {Action::release, false, 40}},
         {down(m), up(m), down(m), up(m)}},
        {"an older hold's release, late behind the next press, leaves the key down",
         {{Action::press, false, 10},
          {Action::release, false, 20},
          {Action::press, false, 30},
          {Action::release, false, 25}},
         {down(m), up(m), down(m)}},
        {"a quick next hold's press that outran the release before it: the key stays down "
         "until the next hold's own release",
         {{Action::press, false, 10},
          {Action::press, false, 30},
          {Action::release, false, 20},
          {Action::release, false, 40}},
         {down(m), down(m), up(m)}},
        {"a release with no time and no press is dropped",
         {{Action::release, false, std::nullopt}, {Action::press, false, std::nullopt}},
         {down(m)}},
        {"a toggle while the key is held lets it go first",
         {{Action::press, false, 10}, {Action::toggle, false, 20}},
         {down(m), up(m), down(m), up(m), down(m), up(m)}},
    };
    for (const Case& c : cases) {
        // A new source for each case, so no held key or remembered time carries over from the case
        // before.
        DesktopTriggerSource source(nullptr, nullptr);
        Heard heard;
        // The tests take a false result from start as a successful start.
        ASSERT_FALSE(source.start(heard.sink()));
        for (const HotkeyCommand& command : c.commands)
            source.receive(command);
        // The case's description is printed with the events when they differ.
        EXPECT_EQ(heard.take(), c.heard) << c.what;
    }
}

// Until a key has come through, the source reports the desktop command route with nothing heard
// yet.
TEST(DesktopTriggerSource, TheKeyIsTheTriggerOfTheMomentAndHearingItTellsItIsBound) {
    DesktopTriggerSource source(nullptr, nullptr);
    Heard heard;
    ASSERT_FALSE(source.start(heard.sink()));
    int changes = 0;
    source.watchBinding([&] { ++changes; });
    EXPECT_EQ(source.binding().route, HotkeyBinding::Route::desktopCommand);
    EXPECT_FALSE(source.binding().heard);

    bool kept = false;
    // The callback runs before setTriggerKey returns, because the desktop already holds the key
    // and nothing is left to wait for.
    source.setTriggerKey(Key::rightAlt, [&] { kept = true; });
    EXPECT_TRUE(kept) << "the desktop keeps the key: nothing to wait for";
    source.receive({Action::press, false, std::nullopt});
    source.receive({Action::release, false, std::nullopt});
    // The key delivered is the one set here, right Alt, and not the menu key used elsewhere.
    EXPECT_EQ(heard.take(), (QList<KeyEvent>{down(Key::rightAlt), up(Key::rightAlt)}));
    EXPECT_TRUE(source.binding().heard);
    // One change in all: setting the key raised none, and the first key heard raised the only one.
    EXPECT_EQ(changes, 1);
}

// Input monitoring, where the desktop hands the key over: granted once the key came through (it
// is bound), or once the portal bound it.
TEST(DesktopTriggerSource, InputMonitoringIsGrantedOnceTheKeyIsBound) {
    // The probe shares the source and answers from its binding, so the grant follows what the
    // source has heard.
    auto source = std::make_shared<DesktopTriggerSource>(nullptr, nullptr);
    LinuxPermissionProbe probe(source);
    ASSERT_FALSE(source->start([](const KeyEvent&) {}));
    EXPECT_EQ(probe.hotkeyBinding().route, HotkeyBinding::Route::desktopCommand);
    EXPECT_FALSE(probe.isGranted(PermissionKind::inputMonitoring));
    // Asking for the permission cannot grant it on this route; only a key coming through does.
    EXPECT_FALSE(probe.requestInputMonitoring());
    // A toggle with no time is enough to mark the key as bound.
    source->receive({Action::toggle, false, std::nullopt});
    EXPECT_TRUE(probe.isGranted(PermissionKind::inputMonitoring));
}

class ShortcutsPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isReady()) NOLVEA_MISSING("dbus-daemon");
        service = std::make_unique<PortalService>(bus.connect("portal"));
        portal = std::make_shared<GlobalShortcutsPortal>(bus.connect("nolvea"));
        source = std::make_shared<DesktopTriggerSource>(nullptr, portal);
        source->watchBinding([this] { ++bindingChanges; });
    }

    // Starts the source as the hotkey monitor does, and waits until the portal settled.
    void startWith(Key key) {
        ASSERT_FALSE(source->start(heard.sink()));
        source->setTriggerKey(key);
        // Checking, binding and idle are passing states; the wait ends on any other, such as
        // bound, refused, unbound, absent or failed.
        ASSERT_TRUE(spinUntil([&] {
            const auto s = portal->state();
            return s != GlobalShortcutsPortal::State::checking &&
                   s != GlobalShortcutsPortal::State::binding &&
                   s != GlobalShortcutsPortal::State::idle;
        }));
    }

    PrivateBus bus;
    std::unique_ptr<PortalService> service;
    std::shared_ptr<GlobalShortcutsPortal> portal;
    std::shared_ptr<DesktopTriggerSource> source;
    Heard heard;
    int bindingChanges = 0;
};

TEST_F(ShortcutsPortalTest, TheShortcutsAreBoundAndTheirKeysComeThrough) {
    // The service must take the portal's name on the bus; otherwise the client finds no portal.
    ASSERT_TRUE(service->claim());
    startWith(Key::menu);
    ASSERT_EQ(portal->state(), GlobalShortcutsPortal::State::bound);
    ASSERT_EQ(service->bindings.size(), 1);
    const PortalShortcuts& asked = service->bindings.first();
    // Two shortcuts are asked for in one binding: talking on the plain key and the agent on
    // Control with it.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].id, DesktopTriggerSource::talkShortcut);
    EXPECT_EQ(asked[0].properties.value("preferred_trigger").toString(), "Menu");
    EXPECT_EQ(asked[1].id, DesktopTriggerSource::agentShortcut);
    EXPECT_EQ(asked[1].properties.value("preferred_trigger").toString(), "CTRL+Menu");
    EXPECT_FALSE(asked[0].properties.value("description").toString().isEmpty());
    const HotkeyBinding b = source->binding();
    EXPECT_EQ(b.route, HotkeyBinding::Route::shortcutsPortal);
    EXPECT_EQ(b.desktopTrigger, "Menu");
    EXPECT_EQ(b.trouble, HotkeyBinding::PortalTrouble::none);
    // At least one change: the move to the portal route raised one, and more may come while it
    // settles.
    EXPECT_GE(bindingChanges, 1);
    EXPECT_TRUE(LinuxPermissionProbe(source).isGranted(PermissionKind::inputMonitoring))
        << "bound in the portal";

    // The shortcut with the unknown id "outro-atalho" gives no event, so exactly six events come,
    // and the equality below shows nothing came after them.
    service->activate(DesktopTriggerSource::talkShortcut);
    service->deactivate(DesktopTriggerSource::talkShortcut);
    service->activate(DesktopTriggerSource::agentShortcut);
    service->deactivate(DesktopTriggerSource::agentShortcut);
    service->activate("outro-atalho");
    ASSERT_TRUE(spinUntil([&] { return heard.events.size() >= 6; }));
    // Activating the agent shortcut holds Control around the key, as an agent command does.
    EXPECT_EQ(heard.take(),
              (QList<KeyEvent>{down(Key::menu), up(Key::menu), down(Key::leftControl),
                               down(Key::menu), up(Key::menu), up(Key::leftControl)}));
    EXPECT_TRUE(source->binding().heard);
}

TEST_F(ShortcutsPortalTest, ARefusalLeavesTheCommandAndSaysWhy) {
    ASSERT_TRUE(service->claim());
    service->answer = PortalService::Answer::refuse;
    // Right Super is asked for under the name "Super_R".
    startWith(Key::rightSuper);
    EXPECT_EQ(portal->state(), GlobalShortcutsPortal::State::refused);
    // The value calls give empty defaults, so a service that was never asked fails the check
    // instead of crashing.
    EXPECT_EQ(service->bindings.value(0).value(0).properties.value("preferred_trigger"), "Super_R");
    const HotkeyBinding b = source->binding();
    EXPECT_EQ(b.route, HotkeyBinding::Route::desktopCommand);
    EXPECT_EQ(b.trouble, HotkeyBinding::PortalTrouble::refused);
    EXPECT_FALSE(LinuxPermissionProbe(source).isGranted(PermissionKind::inputMonitoring));
    // The command still works.
    source->receive({Action::toggle, false, std::nullopt});
    // A toggle is still two taps, four events, after the refusal.
    EXPECT_EQ(heard.take().size(), 4);
}

TEST_F(ShortcutsPortalTest, AYesThatBindsNoKeyLeavesTheCommandAndSaysSo) {
    ASSERT_TRUE(service->claim());
    // The service answers yes but binds no key, which the client reports as unbound with no
    // trigger name.
    service->bindsNothing = true;
    startWith(Key::menu);
    EXPECT_EQ(portal->state(), GlobalShortcutsPortal::State::unbound);
    const HotkeyBinding b = source->binding();
    EXPECT_EQ(b.route, HotkeyBinding::Route::desktopCommand);
    EXPECT_EQ(b.trouble, HotkeyBinding::PortalTrouble::unbound);
    EXPECT_EQ(b.desktopTrigger, "");
    EXPECT_FALSE(LinuxPermissionProbe(source).isGranted(PermissionKind::inputMonitoring));
}

TEST_F(ShortcutsPortalTest, WithoutThePortalTheKeyIsACommand) {
    // First no service takes the portal's name; then a service is built that answers on the bus
    // but offers no shortcuts. Neither is counted as trouble.
    for (bool portalRuns : {false, true}) {
        SCOPED_TRACE(portalRuns ? "a portal without shortcuts" : "no portal at all");
        if (portalRuns) {
            service = std::make_unique<PortalService>(bus.connect("portal"), false, true);
            ASSERT_TRUE(service->claim());
        }
        // A new client and source each round, since startWith starts the source and sets its key.
        portal = std::make_shared<GlobalShortcutsPortal>(bus.connect("nolvea"));
        source = std::make_shared<DesktopTriggerSource>(nullptr, portal);
        startWith(Key::menu);
        EXPECT_EQ(portal->state(), GlobalShortcutsPortal::State::absent);
        EXPECT_EQ(source->binding().route, HotkeyBinding::Route::desktopCommand);
        EXPECT_EQ(source->binding().trouble, HotkeyBinding::PortalTrouble::none);
        // Gives up the portal's name, so the next round starts from a bus where it is free.
        service->leave();
    }
}

// The agent shortcut is activated and never deactivated, so Control and the key stay down when the
// portal goes.
TEST_F(ShortcutsPortalTest, APortalThatGoesAwayLetsTheKeyGoAndBindsAgainWhenBack) {
    ASSERT_TRUE(service->claim());
    startWith(Key::menu);
    ASSERT_EQ(portal->state(), GlobalShortcutsPortal::State::bound);
    service->activate(DesktopTriggerSource::agentShortcut);
    // Control and the key going down make the two events.
    ASSERT_TRUE(spinUntil([&] { return heard.events.size() == 2; }));
    heard.take();

    // Losing the portal's name fails the client, and the held keys are let go in the reverse of
    // the order they went down.
    service->leave();
    ASSERT_TRUE(spinUntil([&] { return portal->state() == GlobalShortcutsPortal::State::failed; }));
    // The key held then would never come up: it is let go, Control with it.
    EXPECT_EQ(heard.take(), (QList<KeyEvent>{up(Key::menu), up(Key::leftControl)}));
    EXPECT_EQ(source->binding().trouble, HotkeyBinding::PortalTrouble::failed);
    EXPECT_EQ(source->binding().route, HotkeyBinding::Route::desktopCommand);

    // Taking the name again binds once more, which the service sees as a second binding request.
    ASSERT_TRUE(service->claim());
    ASSERT_TRUE(spinUntil([&] { return portal->state() == GlobalShortcutsPortal::State::bound; }));
    EXPECT_EQ(service->bindings.size(), 2);
    service->activate(DesktopTriggerSource::talkShortcut);
    ASSERT_TRUE(spinUntil([&] { return heard.events.size() == 1; }));
    // After the new binding a single activation gives the key going down and nothing else.
    EXPECT_EQ(heard.take(), QList<KeyEvent>{down(Key::menu)});
}

} // namespace

// The paste keystroke where the compositor offers no virtual keyboard: through the remote
// desktop portal, asked once, its permission kept for the next runs. The portal is a service
// of the test's own on a bus of its own (the desktops' portals need their whole desktop, and a
// person for their dialogs); the compositor without the protocol is one of the test's own too.
#include "platform/linux/wayland/RemoteDesktopPortal.h"
#include "platform/linux/wayland/VirtualKeyboard.h"
#include "platform/linux/wayland/WaylandClipboard.h"
#include "platform/linux/wayland/WaylandKeyPoster.h"
#include "support/Async.h"
#include "support/BareCompositor.h"
#include "support/Missing.h"
#include "support/PortalService.h"
#include "support/Printers.h"
#include "support/PrivateBus.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <X11/keysym.h>

using namespace nolvea;
using namespace nolvea::test;
using Keys = QList<QPair<int, uint>>;

namespace {

const Keys kControlV{{XK_Control_L, 1}, {XK_v, 1}, {XK_v, 0}, {XK_Control_L, 0}};

class RemoteDesktopPortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isReady()) NOLVEA_MISSING("dbus-daemon");
        service = std::make_unique<PortalService>(bus.connect("portal"));
        tokenFile = home() + "/portal-teclado.token";
    }
    std::unique_ptr<RemoteDesktopPortal> portal() {
        return std::make_unique<RemoteDesktopPortal>(tokenFile, bus.connect("nolvea"));
    }
    QString keptToken() const {
        QFile f(tokenFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    PrivateBus bus;
    std::unique_ptr<PortalService> service;
    QString tokenFile;
};

TEST_F(RemoteDesktopPortalTest, AskedOnceAndNotAgainInThisRunOrTheNext) {
    ASSERT_TRUE(service->claim());
    {
        auto first = portal();
        EXPECT_EQ(await(first->press(PasteChord::controlV)), std::nullopt);
        EXPECT_EQ(service->dialogs, 1);
        EXPECT_EQ(service->keysyms, kControlV);
        EXPECT_EQ(keptToken(), "token-1");
        EXPECT_EQ(QFile(tokenFile).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
            << "the permission is no one else's to read";

        service->keysyms.clear();
        EXPECT_EQ(await(first->press(PasteChord::controlShiftV)), std::nullopt);
        EXPECT_EQ(service->keysyms, (Keys{{XK_Control_L, 1},
                                          {XK_Shift_L, 1},
                                          {XK_v, 1},
                                          {XK_v, 0},
                                          {XK_Shift_L, 0},
                                          {XK_Control_L, 0}}));
        service->keysyms.clear();
        EXPECT_EQ(await(first->press(PasteChord::shiftInsert)), std::nullopt);
        EXPECT_EQ(service->keysyms,
                  (Keys{{XK_Shift_L, 1}, {XK_Insert, 1}, {XK_Insert, 0}, {XK_Shift_L, 0}}));
        EXPECT_EQ(service->restoreTokensGiven, QStringList{""}) << "one session for the run";
    }
    // The next run restores it with the token, without a dialog, and keeps the new token.
    auto next = portal();
    service->keysyms.clear();
    EXPECT_EQ(await(next->press(PasteChord::controlV)), std::nullopt);
    EXPECT_EQ(service->dialogs, 1);
    EXPECT_EQ(service->restoreTokensGiven, (QStringList{"", "token-1"}));
    EXPECT_EQ(service->keysyms, kControlV);
    EXPECT_EQ(keptToken(), "token-2");
}

// The person must act in the desktop's dialog: whoever pastes hears that it is up, and when it
// was answered; a session already allowed asks nothing.
TEST_F(RemoteDesktopPortalTest, ThePosterTellsWhileTheDesktopAsksThePerson) {
    ASSERT_TRUE(service->claim());
    WaylandKeyPoster poster(portal(), "/nonexistent/wayland-socket");
    QList<bool> told;
    poster.watchPermission([&](bool asking) { told << asking; });
    QList<bool> toldDuringDialog;
    service->onDialog = [&] { toldDuringDialog = told; };
    EXPECT_EQ(await(poster.post(PasteChord::controlV)), std::nullopt);
    EXPECT_EQ(service->dialogs, 1);
    EXPECT_EQ(toldDuringDialog, QList<bool>{true});
    EXPECT_EQ(told, (QList<bool>{true, false}));
    EXPECT_EQ(await(poster.post(PasteChord::controlV)), std::nullopt);
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

TEST_F(RemoteDesktopPortalTest, ASessionTheDesktopEndedIsMadeAgainWithoutAsking) {
    ASSERT_TRUE(service->claim());
    auto p = portal();
    ASSERT_EQ(await(p->press(PasteChord::controlV)), std::nullopt);
    service->closeRemoteSessions();
    ASSERT_TRUE(spinUntil([&] { return !p->hasSession(); }));
    service->keysyms.clear();
    EXPECT_EQ(await(p->press(PasteChord::controlV)), std::nullopt);
    EXPECT_EQ(service->keysyms, kControlV);
    EXPECT_EQ(service->dialogs, 1);
}

// The first paste after the person's consent: the desktop answered Start, yet its session
// refuses keys for a moment. They go to that session once it takes them, with no second one
// (and on a desktop that keeps no token, no second dialog).
TEST_F(RemoteDesktopPortalTest, KeysWaitForASessionThatStartsLate) {
    service->keysRefusedAfterStart = 3;
    ASSERT_TRUE(service->claim());
    auto p = portal();
    EXPECT_EQ(await(p->press(PasteChord::controlV)), std::nullopt);
    EXPECT_EQ(service->keysyms, kControlV);
    EXPECT_EQ(service->dialogs, 1);
    EXPECT_EQ(service->restoreTokensGiven, QStringList{""}) << "one session";
}

TEST_F(RemoteDesktopPortalTest, RefusedMissingOrGoneEachSaySo) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        DesktopError::Kind kind;
    };
    const Case cases[] = {
        {"the person says no",
         [&] {
             service->claim();
             service->answer = PortalService::Answer::refuse;
         },
         DesktopError::Kind::pasteRefused},
        {"no portal on the bus", [] {}, DesktopError::Kind::noPasteRoute},
        {"a portal without remote desktop",
         [&] {
             service = std::make_unique<PortalService>(bus.connect("portal"), true, false);
             service->claim();
         },
         DesktopError::Kind::noPasteRoute},
        {"the portal goes away while its dialog is open",
         [&] {
             service->claim();
             service->answer = PortalService::Answer::never;
             service->onDialog = [&] {
                 QTimer::singleShot(0, service.get(), [&] { service->leave(); });
             };
         },
         DesktopError::Kind::portalFailed},
    };
    for (const Case& c : cases) {
        service = std::make_unique<PortalService>(bus.connect("portal"));
        c.arrange();
        auto p = portal();
        const auto error = await(p->press(PasteChord::controlV));
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->kind(), c.kind) << c.what;
        EXPECT_FALSE(error->message().isEmpty());
        EXPECT_TRUE(service->keysyms.isEmpty()) << c.what;
        EXPECT_EQ(keptToken(), "") << c.what;
        service->leave();
    }
}

TEST(WaylandKeyPoster, ACompositorWithoutTheProtocolFallsToThePortalOrSaysThereIsNoWay) {
    BareCompositor compositor;
    ASSERT_TRUE(compositor.isReady());
    const QByteArray socket = compositor.socket().toUtf8();
    EXPECT_EQ(VirtualKeyboard::type(PasteChord::controlV, socket),
              VirtualKeyboard::Outcome::noProtocol);
    EXPECT_FALSE(WaylandClipboard::connect(nullptr, socket)) << "no clipboard control there";

    PrivateBus bus;
    ASSERT_TRUE(bus.isReady());
    PortalService service(bus.connect("portal"));
    ASSERT_TRUE(service.claim());
    WaylandKeyPoster throughPortal(
        std::make_shared<RemoteDesktopPortal>(home() + "/token", bus.connect("nolvea")), socket);
    EXPECT_EQ(await(throughPortal.post(PasteChord::controlV)), std::nullopt);
    EXPECT_EQ(service.keysyms, kControlV);

    service.leave();
    WaylandKeyPoster noWay(
        std::make_shared<RemoteDesktopPortal>(home() + "/token", bus.connect("nolvea")), socket);
    const auto error = await(noWay.post(PasteChord::controlV));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DesktopError::Kind::noPasteRoute);
}

} // namespace

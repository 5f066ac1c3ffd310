// The paste keystroke through KDE Plasma's own remote desktop portal (xdg-desktop-portal-kde),
// on headless KWin with a window in front. KDE's back end reaches KWin (its fake input, its
// screen casting) as a Wayland program only: where Qt 5 has no Wayland plugin it runs on
// XWayland, and the portal then declines every session.
#include "platform/linux/wayland/RemoteDesktopPortal.h"
#include "support/Async.h"
#include "support/FrontApp.h"
#include "support/KdePortal.h"
#include "support/KwinSession.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a fault takes this long; a loaded machine gets there well before.
constexpr int kWait = 90'000;

class KdeRemoteDesktopTest : public ::testing::Test {
protected:
    // KWin with KDE's portal and a native window in front, which has the keyboard.
    void start(bool portalOnXWayland) {
        if (const QString missing = KdePortal::missing(); !missing.isEmpty()) {
            NOLVEA_MISSING(missing.toStdString());
        }
        kwin = std::make_unique<KwinSession>();
        ASSERT_TRUE(kwin->isReady()) << kwin->failure().toStdString();
        kde = std::make_unique<KdePortal>(*kwin, portalOnXWayland);
        ASSERT_TRUE(kde->isReady()) << kde->failure().toStdString();
        FrontApp::Options options;
        options.platform = QStringLiteral("wayland");
        options.environment = kwin->environment();
        front = std::make_unique<FrontApp>(options);
        ASSERT_TRUE(front->isReady());
        ASSERT_TRUE(spinUntil([&] { return front->isActive(); }, kWait));
        portal = std::make_unique<RemoteDesktopPortal>(home() + "/portal-teclado.token",
                                                       kwin->bus().connect("nolvea"));
    }
    // The keys the window in front saw pressed, once `last` came or the wait ran out.
    QList<quint32> keysUntil(quint32 last) {
        QList<quint32> keys;
        spinUntil(
            [&] {
                keys += front->keysPressed();
                return keys.contains(last);
            },
            kWait);
        return keys;
    }

    std::unique_ptr<KwinSession> kwin;
    std::unique_ptr<KdePortal> kde;
    std::unique_ptr<FrontApp> front;
    std::unique_ptr<RemoteDesktopPortal> portal;
};

// Plasma 5.27's portal starts a keyboard-only session without a dialog.
TEST_F(KdeRemoteDesktopTest, TheChordReachesTheWindowInFront) {
    start(false);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(await(portal->press(PasteChord::controlV)), std::nullopt)
        << kde->backEndLog().toStdString();
    EXPECT_EQ(keysUntil(XK_v), (QList<quint32>{XK_Control_L, XK_v}));
    // The same session serves the next paste.
    ASSERT_EQ(await(portal->press(PasteChord::controlShiftV)), std::nullopt);
    EXPECT_EQ(keysUntil(XK_V), (QList<quint32>{XK_Control_L, XK_Shift_L, XK_V}));
}

// The portal on XWayland finds none of KWin's protocols: it answers CreateSession with its
// "other" code, which is not the person saying no, nor a portal gone quiet.
TEST_F(KdeRemoteDesktopTest, APortalThatCannotReachKwinDeclinesTheSession) {
    start(true);
    if (HasFatalFailure() || IsSkipped()) return;
    bool asked = false;
    const auto error = await(portal->press(PasteChord::controlV, [&](bool a) { asked |= a; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), DesktopError::Kind::portalDeclined);
    EXPECT_EQ(error->message(),
              "O portal de controle remoto da área de trabalho recusou a sessão de teclado.");
    EXPECT_FALSE(asked) << "no dialog came up";
    EXPECT_TRUE(
        kde->backEndLog().contains("zkde_screencast_unstable_v1 does not seem to be available"))
        << kde->backEndLog().toStdString();
    EXPECT_TRUE(front->keysPressed().isEmpty());
}

} // namespace

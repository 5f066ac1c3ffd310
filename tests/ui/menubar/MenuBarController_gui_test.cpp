// The tray's decisions over the real shared objects, without a tray to draw in: the icon's
// label and the layer its effect lights follow the stage, the tooltip follows the status, and
// the window opens and closes when asked.
#include "ai/AIStatus.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "platform/PermissionProbe.h"
#include "support/Async.h"
#include "ui/menubar/MenuBarController.h"
#include "ui/menubar/MenuBarWindow.h"
#include "updates/Updater.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

// Drives a MenuBarController over real state, settings, permissions, AI status, history and
// updater objects, and checks what it exposes: the icon's label and pulse step, the tooltip and
// its change signal, and the window it builds when asked. Granted answers yes to every permission
// check and request, and it returns whatever hotkey binding a test puts in it, so the binding is
// the only permission input a test varies. The controller gets the window's sources from a
// callback that counts its calls, which lets tests see when, and how often, the window is built.
struct Granted : PermissionProbe {
    HotkeyBinding binding;
    HotkeyBinding hotkeyBinding() override { return binding; }
    bool isGranted(PermissionKind) override { return true; }
    bool requestAccessibility() override { return true; }
    bool requestInputMonitoring() override { return true; }
    bool openSettings(PermissionKind) override { return false; }
};

class MenuBarControllerTest : public ::testing::Test {
protected:
    // AppSettings is one object shared by all tests, so each test starts from the right Command
    // hotkey whatever an earlier test left behind.
    void SetUp() override { settings.setHotkey(HotkeyChoice::rightCommand); }

    AppState state;
    AppSettings& settings = AppSettings::shared();
    std::shared_ptr<Granted> probe = std::make_shared<Granted>();
    Permissions permissions{probe};
    AIStatus ai;
    QTemporaryDir dir;
    HistoryStore history{dir.path() + QStringLiteral("/history.json")};
    Updater updater{UpdaterSetup{.siteURL = QUrl(QStringLiteral("http://127.0.0.1:1/nolvea")),
                                 .version = QStringLiteral("1.0"),
                                 .build = 10}};
    // Counts calls to the sources callback below, so a test can tell that only building the window
    // asks for them.
    int sourcesAsked = 0;
    MenuBarController controller{state,
                                 settings,
                                 [this] {
                                     ++sourcesAsked;
                                     return MenuBarSources{state, settings, permissions,
                                                           ai,    history,  updater};
                                 },
                                 {}};
};

} // namespace

TEST_F(MenuBarControllerTest, TheIconLightsItsLayersInTurnOnlyWhileListeningOrWorking) {
    // The spy starts empty, so each count below is the number of redraws since the controller
    // settled on its idle brand mark.
    QSignalSpy icon(&controller, &MenuBarController::iconChanged);
    EXPECT_TRUE(controller.label().brandMark);
    EXPECT_EQ(controller.pulseStep(), std::nullopt);

    state.setStage(Stage::listening);
    EXPECT_EQ(controller.label(), (MenuBarLabel{false, "waveform", true}));
    EXPECT_EQ(controller.pulseStep(), 0) << "the first layer lights at once";
    // This single emission comes from the stage change itself.
    ASSERT_EQ(icon.count(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return controller.pulseStep() >= 2; }));
    // While the effect runs, each pulse step emits once more: at step 2 the count is 1 + 2 = 3.
    EXPECT_EQ(icon.count(), 1 + *controller.pulseStep()) << "each step draws the icon anew";

    // The same label in another stage keeps its effect running where it is.
    const int before = icon.count();
    // Processing in dictation mode has the same waveform label as listening, so the pulse does not
    // restart and the stage change emits nothing.
    state.setStage(Stage::processing);
    EXPECT_EQ(icon.count(), before);

    // A label without an effect stops it: nothing lights any more.
    state.setStage(Stage::error);
    EXPECT_EQ(controller.label(), (MenuBarLabel{false, "exclamationmark.bubble", false}));
    EXPECT_EQ(controller.pulseStep(), std::nullopt);
    // Agent mode gives the sparkles label, a different effect, so the pulse begins again at step 0
    // rather than carrying on from the old one.
    state.setMode(VoiceMode::agent);
    state.setStage(Stage::listening);
    EXPECT_EQ(controller.label().symbol, "sparkles");
    EXPECT_EQ(controller.pulseStep(), 0) << "a new effect starts from the first layer";
    state.setStage(Stage::success);
    EXPECT_TRUE(controller.label().brandMark);
    EXPECT_EQ(controller.pulseStep(), std::nullopt);
}

TEST_F(MenuBarControllerTest, TheTooltipSaysTheStatusLine) {
    QSignalSpy tip(&controller, &MenuBarController::toolTipChanged);
    // The tooltip is the status line behind the program name, and the right Command key is named
    // Super direito in it.
    EXPECT_EQ(controller.toolTip(), "Nolvea — Pronto · segure Super direito");
    settings.setHotkey(HotkeyChoice::fn);
    // A hotkey change on its own emits exactly once.
    EXPECT_EQ(tip.count(), 1);
    EXPECT_EQ(controller.toolTip(), "Nolvea — Pronto · segure Menu ☰");
    state.setStatusText(QStringLiteral("Pensando…"));
    state.setStage(Stage::processing);
    // The hotkey, the status text and the stage each changed, so at least three emissions; the
    // exact count is left open.
    EXPECT_GE(tip.count(), 3);
    EXPECT_EQ(controller.toolTip(), "Nolvea — Pensando…");
}

// Where the desktop's portal bound no key, the tooltip names none to hold, as the window does.
TEST_F(MenuBarControllerTest, TheTooltipNamesNoKeyTheDesktopDidNotBind) {
    settings.setHotkey(HotkeyChoice::fn);
    controller.window();
    QSignalSpy tip(&controller, &MenuBarController::toolTipChanged);
    probe->binding = {.route = HotkeyBinding::Route::desktopCommand,
                      .trouble = HotkeyBinding::PortalTrouble::unbound};
    // The refresh makes the controller read the new binding. The desktop route is still unbound,
    // so the tooltip asks for a binding instead of naming a key.
    permissions.refresh();
    EXPECT_GE(tip.count(), 1);
    EXPECT_EQ(controller.toolTip(), "Nolvea — Pronto · associe a tecla nos atalhos do ambiente");
    // Once the binding has been heard, the chosen key is named to hold again.
    probe->binding.heard = true;
    permissions.refresh();
    EXPECT_EQ(controller.toolTip(), "Nolvea — Pronto · segure Menu ☰");
}

TEST_F(MenuBarControllerTest, TheWindowOpensAndClosesWhenAsked) {
    // The icon's label and tooltip need none of the window's sources: the program shows the
    // icon before they are made.
    EXPECT_FALSE(controller.toolTip().isEmpty());
    // Reading the tooltip never called the sources callback.
    EXPECT_EQ(sourcesAsked, 0);
    MenuBarWindow* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(sourcesAsked, 1);
    // A second call returns the same window and does not ask for the sources again.
    EXPECT_EQ(controller.window(), window) << "made once";
    EXPECT_FALSE(window->isVisible());
    controller.toggleWindow(QRect());
    EXPECT_TRUE(window->isVisible());
    controller.showWindow(QRect());
    EXPECT_TRUE(window->isVisible()) << "asked again, it stays";
    controller.toggleWindow(QRect());
    EXPECT_FALSE(window->isVisible());
    controller.showWindow(QRect());
    EXPECT_TRUE(window->isVisible());
    // All the showing and toggling reused the one window, so the sources were asked for only once.
    EXPECT_EQ(sourcesAsked, 1);
}

TEST_F(MenuBarControllerTest, AClickOnTheIconMakesTheWindowWhenNothingAskedForItYet) {
    // Toggling when no window exists builds it, asking for the sources once, and opens it. The
    // empty rectangle stands for an icon with no geometry.
    controller.toggleWindow(QRect());
    EXPECT_EQ(sourcesAsked, 1);
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_TRUE(controller.window()->isVisible());
}

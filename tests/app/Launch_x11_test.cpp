// The launch sequence in this process, under the test display: it runs to the end, follows
// every change of the overlay style on a later turn of the loop, and marks the login item as
// moved.
#include "app/AppDelegate.h"
#include "app/AppEnvironment.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/UserDefaults.h"
#include "input/HotkeyMonitor.h"
#include "platform/linux/LinuxPlatform.h"
#include "speech/VoiceController.h"
#include "ui/shell/WindowManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

TEST(Launch, FollowsEveryOverlayStyleChangeOnALaterTurn) {
    // Installs the Linux layer before settings or the delegate are touched, handing it the path
    // AppPaths gives for "pocketsphinx".
    LinuxPlatform::install(AppPaths::file(QStringLiteral("pocketsphinx")));
    AppSettings& settings = AppSettings::shared();
    // With onboarding done and spoken answers off, the launch has no reason to open the onboarding
    // window, which is checked below. Starting from notch makes the first loop step a real change.
    settings.setHasCompletedOnboarding(true);
    settings.setSpeakAnswers(false);
    settings.setOverlayStyle(OverlayStyle::notch);
    AppEnvironment& environment = AppEnvironment::shared();

    AppDelegate delegate({"nolvea"});
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(environment.notchEnabled());
    EXPECT_TRUE(UserDefaults::standard().boolValue("loginItemMigratedToNolvea"));
    EXPECT_EQ(WindowManager::shared().window(WindowManager::Kind::onboarding), nullptr)
        << "onboarding done and not asked for";

    // The order pill, notch, pill flips the style at each step, so every pass checks a change in
    // one direction or the other.
    for (OverlayStyle style : {OverlayStyle::pill, OverlayStyle::notch, OverlayStyle::pill}) {
        const bool before = environment.notchEnabled();
        settings.setOverlayStyle(style);
        // The setter must not update the environment itself, so notchEnabled still reads what it
        // read just before.
        EXPECT_EQ(environment.notchEnabled(), before) << "not inside the setter";
        // One turn of the event loop delivers the deferred change. After it, notchEnabled matches
        // whether the style is notch.
        QCoreApplication::processEvents();
        EXPECT_EQ(environment.notchEnabled(), style == OverlayStyle::notch);
    }
    delegate.applicationWillTerminate();
}

TEST(Launch, AsksForOnboardingOnlyOnTheExactArgument) {
    EXPECT_TRUE(AppDelegate::asksForOnboarding({"nolvea", "--onboarding"}));
    EXPECT_FALSE(AppDelegate::asksForOnboarding({"nolvea"}));
    // Near misses, a value attached with "=" and a single-dash spelling, both count as not asking.
    EXPECT_FALSE(AppDelegate::asksForOnboarding({"nolvea", "--onboarding=1", "-onboarding"}));
}

} // namespace

namespace {

TEST(Launch, TheKeyChosenInTheSettingsWindowReachesTheRunningMonitor) {
    LinuxPlatform::install(AppPaths::file(QStringLiteral("pocketsphinx")));
    AppSettings& settings = AppSettings::shared();
    settings.setHasCompletedOnboarding(true);
    settings.setSpeakAnswers(false);
    settings.setHotkey(HotkeyChoice::fn);
    AppDelegate delegate({"nolvea"});
    delegate.applicationDidFinishLaunching();
    HotkeyMonitor& monitor = AppEnvironment::shared().controller().hotkeys();
    EXPECT_EQ(monitor.trigger(), HotkeyChoice::fn);

    // The combo box is found by its accessible name, so renaming that label breaks the lookup
    // below.
    WindowManager::shared().show(WindowManager::Kind::settings);
    QWidget* window = WindowManager::shared().window(WindowManager::Kind::settings);
    ASSERT_NE(window, nullptr);
    QComboBox* key = nullptr;
    for (auto* box : window->findChildren<QComboBox*>())
        if (box->accessibleName() == "Tecla para falar") key = box;
    ASSERT_NE(key, nullptr);
    // Emits activated for index 2 directly, as a user's pick would. The monitor taken before the
    // window opened must then see rightCommand.
    key->activated(2);
    EXPECT_EQ(settings.hotkey(), HotkeyChoice::rightCommand);
    EXPECT_EQ(monitor.trigger(), HotkeyChoice::rightCommand);
    window->close();
    delegate.applicationWillTerminate();
}

} // namespace

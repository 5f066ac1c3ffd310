/*
 * One test installs the Linux platform and checks two things. First, Platform::find returns an
 * implementation for every interface listed. Second, the panel windowing is the X11 class and is
 * usable in this session. Platform::reset runs before and after the test, so registrations from
 * other tests neither hide nor fill a gap.
 */
#include "core/AppPaths.h"
#include "platform/AccessibilityReader.h"
#include "platform/AddressBook.h"
#include "platform/AudioInputFactory.h"
#include "platform/AudioPlayerFactory.h"
#include "platform/CalendarAccounts.h"
#include "platform/Calendars.h"
#include "platform/Clipboard.h"
#include "platform/DesktopNotifications.h"
#include "platform/FilePicker.h"
#include "platform/FileSearch.h"
#include "platform/FrontWindowReader.h"
#include "platform/KeyEventSource.h"
#include "platform/KeyPoster.h"
#include "platform/Launcher.h"
#include "platform/LegacyKeychain.h"
#include "platform/MailTransport.h"
#include "platform/PanelWindowing.h"
#include "platform/PermissionProbe.h"
#include "platform/PhoneMessages.h"
#include "platform/Platform.h"
#include "platform/PointerSource.h"
#include "platform/ScreenGrabber.h"
#include "platform/SoundLibrary.h"
#include "platform/SpeechEngine.h"
#include "platform/SystemVoice.h"
#include "platform/UserAccount.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11PanelWindowing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nolvea;

namespace {

// The fold expression looks up each interface type once. Every lookup that finds nothing adds that
// type's typeid name, so the failure message lists each absent layer rather than only saying that
// one is missing.
template <typename... Interfaces> std::vector<std::string> missing() {
    std::vector<std::string> names;
    ((Platform::find<Interfaces>() ? void() : names.push_back(typeid(Interfaces).name())), ...);
    return names;
}

} // namespace

// A layer that exists but is never installed fails only when the program first asks for it.
TEST(LinuxPlatform, installsEveryLayerOfTheDesktop) {
    Platform::reset();
    LinuxPlatform::install(AppPaths::file(QStringLiteral("pocketsphinx")));

    const auto absent =
        missing<KeyEventSource, KeyPoster, Clipboard, FrontWindowReader, AccessibilityReader,
                ScreenGrabber, PermissionProbe, AudioInputFactory, AudioPlayerFactory, SpeechEngine,
                SoundLibrary, SystemVoice, Launcher, FileSearch, UserAccount, MailTransport,
                FilePicker, LegacyKeychain, PanelWindowing, PointerSource, Calendars, AddressBook,
                CalendarAccounts, PhoneMessages, DesktopNotifications>();
    EXPECT_TRUE(absent.empty()) << testing::PrintToString(absent);

    // dynamic_pointer_cast returns null when the registered PanelWindowing is any other class, so
    // the ASSERT checks the concrete type before isAvailable is called.
    auto windowing = std::dynamic_pointer_cast<X11PanelWindowing>(Platform::find<PanelWindowing>());
    ASSERT_NE(windowing, nullptr);
    EXPECT_TRUE(windowing->isAvailable());

    Platform::reset();
}

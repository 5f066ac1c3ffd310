/*
 * Registers every Linux service in a fixed order: the desktop layer, then voice, then the
 * single-object services, and personal data last.
 */
#include "platform/linux/LinuxPlatform.h"

#include "platform/Platform.h"
#include "platform/linux/DialogFilePicker.h"
#include "platform/linux/HomeFileSearch.h"
#include "platform/linux/KeyringLegacyKeychain.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/LinuxVoice.h"
#include "platform/linux/PackageKitVoiceInstaller.h"
#include "platform/linux/PasswdUserAccount.h"
#include "platform/linux/SendmailTransport.h"
#include "platform/linux/X11PanelWindowing.h"
#include "platform/linux/X11PointerSource.h"
#include "platform/linux/XdgLauncher.h"
#include "platform/linux/personal/LinuxPersonalData.h"

namespace nolvea::LinuxPlatform {

void install(const QString& speechModels, const QString& portalToken) {
    // The desktop layer goes first; it reads WAYLAND_DISPLAY itself, as the panel windowing does
    // below.
    LinuxDesktop::install(portalToken);
    LinuxVoice::install(speechModels);
    Platform::install<Launcher>(std::make_shared<XdgLauncher>());
    Platform::install<FileSearch>(std::make_shared<HomeFileSearch>());
    Platform::install<UserAccount>(std::make_shared<PasswdUserAccount>());
    Platform::install<MailTransport>(std::make_shared<SendmailTransport>());
    Platform::install<FilePicker>(std::make_shared<DialogFilePicker>());
    Platform::install<LegacyKeychain>(std::make_shared<KeyringLegacyKeychain>());
    Platform::install<PanelWindowing>(
        std::make_shared<X11PanelWindowing>(LinuxDesktop::isWaylandSession()));
    Platform::install<PointerSource>(std::make_shared<X11PointerSource>());
    Platform::install<VoiceInstaller>(std::make_shared<PackageKitVoiceInstaller>());
    LinuxPersonalData::install();
}

} // namespace nolvea::LinuxPlatform

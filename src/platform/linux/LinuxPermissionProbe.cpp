/*
 * Answers permission questions by probing the system on every call, keeping no state of its own
 * beyond the key listener. The microphone is checked through PulseAudio's default format and
 * accessibility through the AT-SPI reader. Input monitoring is checked through the listener's
 * binding, or else through an X11 connection with XInput 2. The request methods just probe again.
 * openSettings starts the settings program of the first known desktop in XDG_CURRENT_DESKTOP,
 * detached, on the page for the kind asked.
 */
#include "platform/linux/LinuxPermissionProbe.h"

#include "platform/KeyEventSource.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/PulseSource.h"
#include "platform/linux/X11Display.h"

#include <QProcess>
#include <QStandardPaths>

namespace nolvea {

namespace {

bool hasXInput2() {
    // Opens a fresh display connection on each call; the unique_ptr closes it on return. Any
    // failure to open counts as no XInput 2.
    auto opened = X11Display::open();
    if (std::holds_alternative<DesktopError>(opened)) return false;
    return std::get<std::unique_ptr<X11Display>>(opened)->xinput2Opcode(1).has_value();
}

// One row per desktop: the settings program to run and the panel argument it takes for each kind.
struct SettingsPage {
    const char* desktop; // as XDG_CURRENT_DESKTOP names it
    const char* program;
    const char* microphone;
    const char* accessibility;
    const char* shortcuts; // where a key is bound to a command
};

constexpr SettingsPage pages[] = {
    {"GNOME", "gnome-control-center", "sound", "universal-access", "keyboard"},
    {"KDE", "systemsettings", "kcm_pulseaudio", "kcm_access", "kcm_keys"},
};

} // namespace

LinuxPermissionProbe::LinuxPermissionProbe(std::shared_ptr<KeyEventSource> keys)
    : m_keys(std::move(keys)) {}

HotkeyBinding LinuxPermissionProbe::hotkeyBinding() {
    // With no key listener, a default-constructed HotkeyBinding is used, and its route decides
    // keyComesFromDesktop below.
    return m_keys ? m_keys->binding() : HotkeyBinding{};
}

bool LinuxPermissionProbe::keyComesFromDesktop() {
    // Any route other than the key listener counts as the desktop handing the key over.
    return hotkeyBinding().route != HotkeyBinding::Route::keyListener;
}

bool LinuxPermissionProbe::isGranted(PermissionKind kind) {
    switch (kind) {
    case PermissionKind::microphone:
        // No permission to grant here: there is a microphone when the audio server has one.
        return PulseSource::defaultFormat().isValid();
    case PermissionKind::accessibility:
        return AtspiAccessibilityReader().isEnabled();
    case PermissionKind::inputMonitoring:
        // On the desktop route, the permission is granted once the key has been heard or the
        // desktop reports a trigger bound to it.
        if (keyComesFromDesktop()) {
            const HotkeyBinding b = hotkeyBinding();
            return b.heard || !b.desktopTrigger.isEmpty();
        }
        return hasXInput2();
    }
    return false;
}

bool LinuxPermissionProbe::requestAccessibility() {
    // Enables the bus, then reads its state back, so this returns false if enabling did not take.
    AtspiAccessibilityReader::setEnabled(true);
    return isGranted(PermissionKind::accessibility);
}

bool LinuxPermissionProbe::requestInputMonitoring() {
    return isGranted(PermissionKind::inputMonitoring);
}

bool LinuxPermissionProbe::openSettings(PermissionKind kind) {
    // Under X11 there is no such page; under Wayland the key is bound in the shortcuts.
    if (kind == PermissionKind::inputMonitoring && !keyComesFromDesktop()) return false;
    // The variable may list several names separated by colons, such as "ubuntu:GNOME". Each page's
    // desktop is matched case-insensitively against that list.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    for (const SettingsPage& page : pages) {
        if (!desktops.contains(QLatin1String(page.desktop), Qt::CaseInsensitive)) continue;
        const QString program = QStandardPaths::findExecutable(QLatin1String(page.program));
        if (program.isEmpty()) continue;
        // Kinds other than microphone and accessibility, in practice input monitoring under
        // Wayland, open the shortcuts page, such as "kcm_keys" on KDE.
        const char* panel = kind == PermissionKind::microphone      ? page.microphone
                            : kind == PermissionKind::accessibility ? page.accessibility
                                                                    : page.shortcuts;
        // The first matching desktop whose program is found wins. The result only says whether the
        // process started.
        return QProcess::startDetached(program, {QLatin1String(panel)});
    }
    return false;
}

} // namespace nolvea

#pragma once

#include <QString>

// Installs the person's data as this desktop keeps it: calendars, task lists, contacts and
// accounts in Evolution Data Server (used whenever its registry answers on the session bus),
// texts through the phone paired with KDE Connect, and the desktop's notifications. All but the
// notifications live in a module of their own (`moduleFile`, by default where the program keeps
// it), loaded when one of them is first asked for: their libraries cost nothing at start.
// Main thread, once at start.
namespace nolvea::LinuxPersonalData {

void install(const QString& moduleFile = {});

} // namespace nolvea::LinuxPersonalData

#pragma once

// Installs the person's data as this desktop keeps it: calendars, task lists, contacts and
// accounts in Evolution Data Server (used whenever its registry answers on the session bus),
// texts through the phone paired with KDE Connect, and the desktop's notifications. Main
// thread, once at start.
namespace nolvea::LinuxPersonalData {

void install();

} // namespace nolvea::LinuxPersonalData

#pragma once

#include <qcoro/qcorotask.h>

// What the session bus tells of the desktop's personal-data services, without their libraries.
namespace nolvea::EdsPresence {

// The bus name of Evolution Data Server's source registry.
inline constexpr const char* kRegistry = "org.gnome.evolution.dataserver.Sources5";

// Whether the desktop keeps the person's calendars and contacts in Evolution Data Server: its
// registry runs, or the bus can start it. Asks only the bus itself.
QCoro::Task<bool> storeOnBus();

// Whether the desktop's own alarm notifier runs: it raises the alarms of every task list.
QCoro::Task<bool> alarmNotifierRuns();

} // namespace nolvea::EdsPresence

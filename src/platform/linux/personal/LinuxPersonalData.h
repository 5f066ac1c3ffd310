#pragma once

#include <QString>

#include <chrono>

// Installs the person's data as this desktop keeps it: calendars, task lists and contacts in
// Evolution Data Server (whenever the session bus has its registry, running or ready to start),
// its accounts, texts through the phone paired with KDE Connect, and the desktop's
// notifications. The store's libraries live in a module of their own (`moduleFile`, by default
// where the program keeps it), loaded only when the calendars, contacts or phone are first read
// or written: the accounts are read from the bus alone, and the libraries cost nothing at start
// or in the settings. A question waits at most `answerWithin` for the store. Main thread, once
// at start.
namespace nolvea::LinuxPersonalData {

inline constexpr std::chrono::milliseconds kAnswerWithin{10000};

void install(const QString& moduleFile = {},
             std::chrono::milliseconds answerWithin = kAnswerWithin);

} // namespace nolvea::LinuxPersonalData

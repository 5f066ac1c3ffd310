#pragma once

#include <QString>

// Makes the person's running speech-dispatcher load its output modules again, so that voices
// installed since it started are listed (it reloads on SIGHUP).
namespace nolvea::SpeechDispatcherReload {

// The pid file the running speech-dispatcher writes, in the user's runtime folder.
QString pidFile();
// Signals the process named in `pidFile` when it is a speech-dispatcher; false when there was
// none to signal.
bool request(const QString& pidFile = SpeechDispatcherReload::pidFile());

} // namespace nolvea::SpeechDispatcherReload

#pragma once

#include <functional>

class QCoreApplication;

// Ends the application's event loop on SIGINT, SIGTERM and SIGHUP (Ctrl+C, the session's
// logout), so the exit sequence runs and no child process is left behind.
namespace nolvea::QuitSignals {

// `quit` ends the loop; by default it leaves it with status 0, closing no window first: the
// display may be going away with the session.
void install(QCoreApplication& app, std::function<void()> quit = {});

} // namespace nolvea::QuitSignals

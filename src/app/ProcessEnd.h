#pragma once

#include <functional>

class QCoreApplication;

// The application's last steps (writing what is unwritten, ending the children) run once before
// the process ends, however it ends, and only the main thread ends it. A library may call
// exit() while the event loop runs (the toolkit does when its display connection is lost): the
// last steps run then, and the process ends at once with that status, without the destructors
// of statics, which would tear down windows and threads under the running loop. An exit() on
// another thread hands the end to the main thread and waits for it a few seconds at most.
namespace nolvea::ProcessEnd {

// Main thread, once, after the application was made.
void install(QCoreApplication& app, std::function<void()> lastSteps);
// Runs the last steps unless they ran. Main thread.
void runLastSteps();
// The orderly end is under way with `status`: a later exit() ends with it.
void quitting(int status);
// The program returns from main: exit() runs as usual from here on.
void leaving();

} // namespace nolvea::ProcessEnd

#pragma once

#include <functional>

class QCoreApplication;

// The application's last steps (writing what is unwritten, ending the children) run once before
// the process ends, however it ends, and only the main thread ends it. A library may call
// exit() while the event loop runs (the toolkit does when its display connection is lost): the
// last steps run then, and the process ends at once with that status, without the destructors
// of statics, which would tear down windows and threads under the running loop. Those of the
// statics made after `install` run all the same, first (on another thread's exit(), while the
// main loop still runs): whatever the last steps or other threads use is never destroyed. An
// exit() on another thread hands the end to the main thread and waits 5 s: a main thread that
// has not ended the process by then, in its last steps or stuck elsewhere, is cut off, and the
// process ends with that status.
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

#include "app/ProcessEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nolvea::ProcessEnd {

namespace {

// How long an exit() on another thread waits for the main thread to end the process.
constexpr std::chrono::seconds kHandOver{5};

std::function<void()> steps;
bool stepsRan = false;
std::atomic_bool left{false};
std::atomic_bool ending{false};
std::atomic_int orderedStatus{-1};
std::atomic_bool handedOver{false};
int handOverFds[2] = {-1, -1};

bool onMainThread() {
    return ::syscall(SYS_gettid) == ::getpid();
}

[[noreturn]] void endWith(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int ordered = orderedStatus.load();
    ::_exit(ordered >= 0 ? ordered : status);
}

void onExit(int status, void*);

[[noreturn]] void endNow(int status) {
    // An exit() from within the last steps (the display met broken once more) ends here too.
    if (ending.exchange(true)) endWith(status);
    ::on_exit(onExit, nullptr);
    runLastSteps();
    endWith(status);
}

void onExit(int status, void*) {
    if (left) return;
    if (onMainThread()) endNow(status);
    // Only one thread hands over; any other waits with it.
    if (!handedOver.exchange(true)) {
        [[maybe_unused]] const auto written = ::write(handOverFds[1], &status, sizeof(status));
    }
    std::this_thread::sleep_for(kHandOver);
    // The main thread is stuck: end without the last steps rather than hang.
    ::_exit(status);
}

} // namespace

void install(QCoreApplication& app, std::function<void()> lastSteps) {
    steps = std::move(lastSteps);
    if (::pipe2(handOverFds, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(handOverFds[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            int status = 1;
            [[maybe_unused]] const auto read = ::read(handOverFds[0], &status, sizeof(status));
            endNow(status);
        });
    }
    ::on_exit(onExit, nullptr);
}

void runLastSteps() {
    if (std::exchange(stepsRan, true) || !steps) return;
    steps();
}

void quitting(int status) {
    orderedStatus = status;
}

void leaving() {
    left = true;
}

} // namespace nolvea::ProcessEnd

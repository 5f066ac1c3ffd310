/*
 * Turns SIGINT, SIGTERM and SIGHUP into a quit on the event loop. The handler writes one byte into
 * a socket pair, and a notifier on the other end reads it and runs the quit callback on the loop's
 * thread.
 */
#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace nolvea::QuitSignals {

namespace {

// A signal handler may only write to a descriptor: the loop reads the other end.
int wakeFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeFds[0], &byte, 1);
}

} // namespace

void install(QCoreApplication& app, std::function<void()> quit) {
    // A second call, or a failed socketpair, leaves the signals untouched.
    if (wakeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, &app);
    // With no callback given, the loop ends with status 0.
    if (!quit) quit = [] { QCoreApplication::exit(0); };
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [quit = std::move(quit)] {
        char byte;
        [[maybe_unused]] const auto read = ::read(wakeFds[1], &byte, 1);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace nolvea::QuitSignals

#pragma once

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace nolvea::test {

namespace detail {
// QCoro's waitFor never leaves its loop when the task throws: catch inside, rethrow outside.
template <typename T>
QCoro::Task<std::optional<T>> captured(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> captured(QCoro::Task<void> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Runs the event loop until the task finishes and returns its result (or rethrows).
template <typename T> T await(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    auto result = QCoro::waitFor(detail::captured(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs the event loop until `done` holds or `ms` pass; returns whether it held. `done` is
// asked again after each event and every few milliseconds, the thread asleep in between: a
// loop that never sleeps takes a core from the programs it waits for, and on a two-core
// machine that is half of it.
inline bool spinUntil(const std::function<bool()>& done, int ms = 10000) {
    constexpr int kLookEveryMs = 5;
    QDeadlineTimer deadline(ms);
    const bool loop = QThread::currentThread()->eventDispatcher() != nullptr;
    QTimer look;
    if (loop) look.start(kLookEveryMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        if (loop) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            QCoreApplication::processEvents();
            QThread::msleep(kLookEveryMs);
        }
    }
    return true;
}

} // namespace nolvea::test

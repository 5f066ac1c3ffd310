/*
 * Supplies the default clock: wall time from the system in UTC, uptime from a steady clock, and
 * timers backed by a precise QTimer. `install` puts another clock in the process-wide slot, and
 * `shared` returns that one while it is set, else a system clock made on first use. `sleep` waits
 * on a one-shot timer from `schedule` together with a cancel registration; whichever fires first
 * settles the same promise.
 */
#include "support/Clock.h"

#include "support/Error.h"
#include "support/Promise.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

namespace nolvea {

namespace {

std::atomic<Clock*> g_installed{nullptr};

class QtClockTimer final : public ClockTimer {
public:
    QtClockTimer(Clock::Duration delay, bool repeating, std::function<void()> fn) {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(delay);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fn));
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

QDateTime Clock::now() const {
    return QDateTime::currentDateTimeUtc();
}

Clock::Duration Clock::uptime() const {
    // The origin is taken on the first call, so uptime counts from first use, not from the process
    // start.
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - origin);
}

std::unique_ptr<ClockTimer> Clock::schedule(Duration delay, bool repeating,
                                            std::function<void()> fn) {
    return std::make_unique<QtClockTimer>(delay, repeating, std::move(fn));
}

QCoro::Task<> Clock::sleep(Duration delay, CancelToken cancel) {
    cancel.check();
    Promise<> done;
    auto timer = schedule(delay, false, [done]() mutable { done.resolve(); });
    // The timer and registration live in this frame until `done` settles; a cancel rejects with
    // `Cancelled`, which the `co_await` rethrows, and ending the frame destroys the timer.
    auto reg =
        cancel.onCancel([done]() mutable { done.reject(std::make_exception_ptr(Cancelled())); });
    co_await done;
}

Clock& Clock::shared() {
    static auto* system = new Clock;
    Clock* c = g_installed.load();
    return c ? *c : *system;
}

void Clock::install(Clock* clock) {
    g_installed.store(clock);
}

} // namespace nolvea

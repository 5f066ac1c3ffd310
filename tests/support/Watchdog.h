#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace nolvea::test {

// For a call that must not wait for something the test holds: unless disarmed within
// `patience`, `rescue` lets go of it from a thread of its own, so that a call that waits
// after all returns, and the test fails instead of hanging.
class Watchdog {
public:
    Watchdog(std::chrono::seconds patience, std::function<void()> rescue)
        : m_thread([this, patience, rescue = std::move(rescue)] {
            std::unique_lock lock(m_mutex);
            if (m_disarmedCv.wait_for(lock, patience, [this] { return m_disarmed; })) return;
            m_rescued = true;
            lock.unlock();
            rescue();
        }) {}
    ~Watchdog() { disarm(); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Whether the rescue was needed; once this returns it is over. Not to be called while
    // holding what the rescue takes.
    bool disarm() {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_disarmedCv.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_rescued;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_disarmedCv;
    bool m_disarmed = false;
    bool m_rescued = false;
    std::thread m_thread; // last: it starts once the rest is in place
};

} // namespace nolvea::test

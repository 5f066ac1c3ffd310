#pragma once

#include "platform/PersonalDataError.h"
#include "support/Promise.h"

#include <gio/gio.h>

#include <QObject>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

typedef struct _ESourceRegistry ESourceRegistry;
typedef struct _EClient EClient;

namespace nolvea {

class Clock;

// The session with Evolution Data Server, where the desktop keeps the person's calendars,
// task lists and contacts. The source registry and the clients live on a thread of the
// session's own, where every (blocking) library call is made, so the caller's thread never
// waits; what the registry holds is kept as a picture that any thread may read. Shared by the
// calendars and the address book; always made by `std::make_shared`.
//
// Threads: the caller's thread (the main thread) opens the session, posts jobs and receives
// their results; the session's thread runs the jobs one after another. Each job has a
// cancellable of its own, cancelled from the caller's thread when its deadline passes: a call
// to a store that stopped answering then ends at once, and the jobs behind it run. The caller
// never waits past its deadline, even for a job that has not begun. The picture is guarded by
// a mutex. On destruction every cancellable is cancelled and the thread is joined: no call is
// left that could hold it.
class EdsSession : public std::enable_shared_from_this<EdsSession> {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    // One source of the registry, as the picture keeps it.
    struct Source {
        QString uid;
        QString parent;
        QString name;
        QString backend;      // of its calendar, task list, address book or account
        QString account;      // the account (collection) or group it belongs to; "Local" for the
                              // computer's own
        bool enabled = false; // it and every source above it
        bool calendar = false;
        bool taskList = false;
        bool addressBook = false;
        bool collection = false;
    };

    // What the sources read in turn gave, by a deadline.
    template <typename Part> struct Gathered {
        std::vector<std::pair<Source, Part>> answered; // in the order asked
        std::vector<Source> silent;                    // failed, or not done by the deadline
    };

    static constexpr std::chrono::seconds kRetry{30};

    // A question waits at most `answerWithin` for the store; the time is the program's `clock`.
    EdsSession(Clock& (*clock)(), std::chrono::milliseconds answerWithin);
    ~EdsSession();
    EdsSession(const EdsSession&) = delete;
    EdsSession& operator=(const EdsSession&) = delete;

    // The program's clock.
    Clock& clock() const { return m_clock(); }
    // When a question asked now must have its answer.
    Deadline deadline() const { return std::chrono::steady_clock::now() + m_answerWithin; }

    // Connects to the registry (D-Bus starts it when it is installed): whether it answered on
    // the session bus by `by`. After a failure it is tried again at most every `kRetry`.
    // Main thread.
    QCoro::Task<bool> open(Deadline by);
    // `open`, for the operations of the store: throws `PersonalDataError` when it does not
    // answer.
    QCoro::Task<void> ready(Deadline by);
    // The sources as last seen, in the registry's order.
    std::vector<Source> sources() const;

    // Runs `job(registry, cancellable)` on the session's thread and resumes the caller on its
    // own thread with what the job returns (or rethrows what it throws), or with nothing when
    // `by` passed first; the job's cancellable is then cancelled and its result dropped. Only
    // after `open` answered.
    template <typename F>
    auto run(F job, Deadline by) -> QCoro::Task<std::optional<
        std::conditional_t<std::is_void_v<std::invoke_result_t<F, ESourceRegistry*, GCancellable*>>,
                           bool, std::invoke_result_t<F, ESourceRegistry*, GCancellable*>>>>;

    // Reads `sources` in turn on the session's thread with `read(source, cancellable)`, which
    // returns its part or throws `PersonalDataError`; what answered by `by` comes back, and the
    // others are named silent. A source that was silent in the last `kRetry` is named so again
    // at once: the next question of the same request does not wait for it a second time.
    template <typename Part, typename Read>
    QCoro::Task<Gathered<Part>> gather(std::vector<Source> sources, Deadline by, Read read);

    // For jobs, on the session's thread: a connected client of the source, made once and kept
    // (`kind` tells a calendar, task list or address book apart); throws `PersonalDataError`
    // when the store cannot give one. `forget` drops a client that failed.
    EClient* client(const QString& uid, int kind, GCancellable* cancel);
    void forget(const QString& uid);
    // For jobs, on the session's thread: keeps `what` (views of the store, say) under `key` in
    // place of what was kept there, and lets go of it on this thread when the session ends.
    void keep(const QString& key, std::shared_ptr<void> what);

    enum ClientKind { events = 0, tasks = 1, contacts = 100 };

private:
    using Cancellable = std::shared_ptr<GCancellable>;

    void post(std::function<void()> job);
    void startThread();
    Cancellable newCancellable();
    void dropCancellable(GCancellable* cancel);
    bool connectRegistry(GCancellable* cancel);
    void takePicture();
    static void sourceEvent(ESourceRegistry* registry, void* source, EdsSession* self);
    static void sourceGone(ESourceRegistry* registry, void* source, EdsSession* self);
    static void logSilent(const Source& source, const PersonalDataError& why);

    Clock& (*m_clock)();
    std::chrono::milliseconds m_answerWithin;

    // The caller's side.
    std::optional<bool> m_answered;
    std::chrono::milliseconds m_failedAt{0};
    bool m_opening = false;
    std::vector<Promise<bool>> m_waiters;
    std::map<QString, std::chrono::steady_clock::time_point> m_silentAt; // by source uid

    // The session's thread.
    std::thread m_thread;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    ESourceRegistry* m_registry = nullptr;
    std::map<std::pair<QString, int>, EClient*> m_clients;
    std::map<QString, std::shared_ptr<void>> m_kept;

    mutable std::mutex m_mutex;
    std::vector<Source> m_picture;
    std::vector<GCancellable*> m_live; // the jobs' cancellables not yet done with
};

template <typename F>
auto EdsSession::run(F job, Deadline by) -> QCoro::Task<std::optional<
    std::conditional_t<std::is_void_v<std::invoke_result_t<F, ESourceRegistry*, GCancellable*>>,
                       bool, std::invoke_result_t<F, ESourceRegistry*, GCancellable*>>>> {
    using R = std::invoke_result_t<F, ESourceRegistry*, GCancellable*>;
    using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        by - std::chrono::steady_clock::now());
    if (left.count() <= 0) co_return std::nullopt;
    // Receives the result on the caller's thread. It stays until the job is done with it, and
    // is deleted later, not with this frame, which may end inside the call that resumes it.
    auto* home = new QObject;
    Promise<std::optional<Value>> done;
    const Cancellable cancel = newCancellable();
    post([this, home, done, cancel, job = std::move(job)]() mutable {
        std::exception_ptr error;
        std::optional<Value> value;
        try {
            if constexpr (std::is_void_v<R>) {
                job(m_registry, cancel.get());
                value = true;
            } else {
                value.emplace(job(m_registry, cancel.get()));
            }
        } catch (...) {
            error = std::current_exception();
        }
        dropCancellable(cancel.get());
        QMetaObject::invokeMethod(
            home,
            [home, done, error, value = std::move(value)]() mutable {
                home->deleteLater();
                error ? done.reject(error) : done.resolve(std::move(value));
            },
            Qt::QueuedConnection);
    });
    // Past the deadline the caller goes on without it.
    QTimer::singleShot(left, home, [done, cancel]() mutable {
        if (done.isSettled()) return;
        g_cancellable_cancel(cancel.get());
        done.resolve(std::optional<Value>());
    });
    co_return co_await done;
}

template <typename Part, typename Read>
QCoro::Task<EdsSession::Gathered<Part>> EdsSession::gather(std::vector<Source> sources, Deadline by,
                                                           Read read) {
    // Each part is kept as soon as it is read: by the deadline, what was read counts.
    struct Parts {
        std::mutex mutex;
        std::vector<std::optional<Part>> read;
    };
    const auto now = std::chrono::steady_clock::now();
    std::vector<Source> skipped;
    std::erase_if(sources, [&](const Source& s) {
        const auto it = m_silentAt.find(s.uid);
        if (it == m_silentAt.end() || now - it->second >= kRetry) return false;
        skipped.push_back(s);
        return true;
    });
    auto parts = std::make_shared<Parts>();
    parts->read.resize(sources.size());
    auto reading = run(
        [parts, sources, read = std::move(read)](ESourceRegistry*, GCancellable* cancel) mutable {
            for (size_t i = 0; i < sources.size() && !g_cancellable_is_cancelled(cancel); ++i) {
                try {
                    Part part = read(sources[i], cancel);
                    std::lock_guard lock(parts->mutex);
                    parts->read[i].emplace(std::move(part));
                } catch (const PersonalDataError& e) {
                    logSilent(sources[i], e);
                }
            }
        },
        by);
    co_await std::move(reading);
    Gathered<Part> out;
    std::lock_guard lock(parts->mutex);
    for (size_t i = 0; i < sources.size(); ++i) {
        if (parts->read[i]) {
            out.answered.emplace_back(sources[i], std::move(*parts->read[i]));
            m_silentAt.erase(sources[i].uid);
        } else {
            out.silent.push_back(sources[i]);
            m_silentAt[sources[i].uid] = std::chrono::steady_clock::now();
        }
    }
    out.silent.insert(out.silent.end(), skipped.begin(), skipped.end());
    // Whatever the job reads after this is not taken.
    parts->read.assign(sources.size(), std::nullopt);
    co_return out;
}

} // namespace nolvea

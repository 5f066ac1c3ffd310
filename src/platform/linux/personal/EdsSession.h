#pragma once

#include "support/Promise.h"

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <atomic>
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
typedef struct _GCancellable GCancellable;
typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace nolvea {

// The session with Evolution Data Server, where the desktop keeps the person's calendars,
// task lists and contacts. The source registry and the clients live on a thread of the
// session's own, where every (blocking) library call is made, so the caller's thread never
// waits; what the registry holds is kept as a picture that any thread may read. Shared by the
// calendars, the address book and the account detection; always made by `std::make_shared`.
class EdsSession : public std::enable_shared_from_this<EdsSession> {
public:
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

    static constexpr std::chrono::seconds kRetry{30};

    EdsSession();
    ~EdsSession();
    EdsSession(const EdsSession&) = delete;
    EdsSession& operator=(const EdsSession&) = delete;

    // Connects to the registry (D-Bus starts it when it is installed): whether it answers on
    // the session bus. After a failure it is tried again at most every `kRetry`. Main thread.
    QCoro::Task<bool> open();
    // `open`, for the operations of the store: throws `PersonalDataError` when it does not
    // answer.
    QCoro::Task<void> ready();
    // What `open` found; nothing until it first finished.
    std::optional<bool> answered() const { return m_answered; }
    // The sources as last seen, in the registry's order.
    std::vector<Source> sources() const;
    // Runs on the main thread after each change of the picture, the first one included.
    void onChange(std::function<void()> changed);

    // Runs `job(registry, cancellable)` on the session's thread and resumes the caller on its
    // own thread with what the job returns or throws. Only after `open` answered.
    template <typename F>
    auto run(F job) -> QCoro::Task<std::invoke_result_t<F, ESourceRegistry*, GCancellable*>>;

    // For jobs, on the session's thread: a connected client of the source, made once and kept
    // (`kind` tells a calendar, task list or address book apart); throws `PersonalDataError`
    // when the store cannot give one. `forget` drops a client that failed.
    EClient* client(const QString& uid, int kind);
    void forget(const QString& uid);

    enum ClientKind { events = 0, tasks = 1, contacts = 100 };

private:
    void post(std::function<void()> job);
    void startThread();
    bool connectRegistry();
    void takePicture();
    void pictureChanged();
    static void sourceEvent(ESourceRegistry* registry, void* source, EdsSession* self);
    static void sourceGone(ESourceRegistry* registry, void* source, EdsSession* self);

    // The caller's side.
    QObject m_home;
    std::optional<bool> m_answered;
    std::chrono::milliseconds m_failedAt{0};
    bool m_opening = false;
    std::vector<Promise<bool>> m_waiters;
    std::vector<std::function<void()>> m_watchers;

    // The session's thread.
    std::thread m_thread;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GCancellable* m_cancel = nullptr;
    ESourceRegistry* m_registry = nullptr;
    std::map<std::pair<QString, int>, EClient*> m_clients;

    mutable std::mutex m_mutex;
    std::vector<Source> m_picture;
    std::atomic<bool> m_notifying{false};
};

template <typename F>
auto EdsSession::run(F job)
    -> QCoro::Task<std::invoke_result_t<F, ESourceRegistry*, GCancellable*>> {
    using R = std::invoke_result_t<F, ESourceRegistry*, GCancellable*>;
    // Receives the result on the caller's thread; deleted later, not with this frame, which
    // may end inside the call that resumes it.
    auto* home = new QObject;
    Promise<R> done;
    post([this, home, done, job = std::move(job)]() mutable {
        std::exception_ptr error;
        if constexpr (std::is_void_v<R>) {
            try {
                job(m_registry, m_cancel);
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                home,
                [home, done, error]() mutable {
                    home->deleteLater();
                    error ? done.reject(error) : done.resolve();
                },
                Qt::QueuedConnection);
        } else {
            std::optional<R> value;
            try {
                value.emplace(job(m_registry, m_cancel));
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                home,
                [home, done, error, value = std::move(value)]() mutable {
                    home->deleteLater();
                    error ? done.reject(error) : done.resolve(std::move(*value));
                },
                Qt::QueuedConnection);
        }
    });
    co_return co_await done;
}

} // namespace nolvea

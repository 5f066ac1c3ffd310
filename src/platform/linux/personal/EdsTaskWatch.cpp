#include "platform/linux/personal/EdsTaskWatch.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/EdsSession.h"

#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace nolvea {

using Kind = PersonalDataError::Kind;

struct EdsTaskWatch::Receiver {
    std::mutex mutex;
    QObject* home = nullptr;          // null once the watch is gone
    std::function<void()> changed;    // main thread only
    std::atomic<bool> waiting{false}; // a hand-off is on its way: the next adds nothing

    // On the session's thread.
    static void announce(const std::shared_ptr<Receiver>& self) {
        if (self->waiting.exchange(true)) return;
        std::lock_guard lock(self->mutex);
        if (!self->home) return;
        QMetaObject::invokeMethod(
            self->home,
            [self] {
                self->waiting = false;
                // A copy: the one told may watch anew, replacing it.
                const auto changed = self->changed;
                if (changed) changed();
            },
            Qt::QueuedConnection);
    }
};

// The views of one watch; made, heard and let go on the session's thread.
struct EdsTaskWatch::Views {
    explicit Views(std::shared_ptr<Receiver> receiver)
        : receiver(std::move(receiver)) {}
    ~Views() {
        // A view's own end tells the store without waiting for an answer, which a store
        // that hangs would never give.
        for (ECalClientView* view : views) {
            g_signal_handlers_disconnect_by_data(view, this);
            g_object_unref(view);
        }
    }
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    void add(ECalClientView* view) {
        views.push_back(view);
        for (const char* name : {"objects-added", "objects-modified", "objects-removed"})
            g_signal_connect(view, name, G_CALLBACK(heard), this);
    }
    static void heard(ECalClientView*, gpointer, Views* self) {
        Receiver::announce(self->receiver);
    }

    std::shared_ptr<Receiver> receiver;
    std::vector<ECalClientView*> views;
};

namespace {

QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

// The store's query for the tasks of these uids.
QByteArray query(const QStringList& uids) {
    GString* out = g_string_new("(or");
    for (const QString& uid : uids) {
        g_string_append(out, " (uid? ");
        e_sexp_encode_string(out, uid.toUtf8().constData());
        g_string_append_c(out, ')');
    }
    g_string_append_c(out, ')');
    QByteArray sexp(out->str);
    g_string_free(out, TRUE);
    return sexp;
}

} // namespace

EdsTaskWatch::EdsTaskWatch(std::shared_ptr<EdsSession> session)
    : m_session(std::move(session))
    , m_receiver(std::make_shared<Receiver>()) {
    m_receiver->home = &m_home;
}

EdsTaskWatch::~EdsTaskWatch() {
    std::lock_guard lock(m_receiver->mutex);
    m_receiver->home = nullptr;
}

QCoro::Task<void> EdsTaskWatch::watch(QStringList uids, std::function<void()> changed) {
    // What this needs is taken now: nothing of it is touched after the first wait.
    const std::shared_ptr<EdsSession> session = m_session;
    const std::shared_ptr<Receiver> receiver = m_receiver;
    const QString key = QStringLiteral("tarefas seguidas %1").arg(quintptr(this));
    const auto by = session->deadline();
    co_await session->ready(by);
    receiver->changed = std::move(changed);
    std::vector<EdsSession::Source> lists;
    for (const auto& s : session->sources())
        if (s.taskList && s.enabled) lists.push_back(s);
    auto making = session->run(
        [session = session.get(), lists, uids, key, receiver](ESourceRegistry*,
                                                              GCancellable* cancel) {
            auto views = std::make_shared<Views>(receiver);
            const QByteArray sexp = query(uids);
            for (size_t i = 0; i < lists.size() && !uids.isEmpty(); ++i) {
                EClient* client = session->client(lists[i].uid, EdsSession::tasks, cancel);
                ECalClientView* view = nullptr;
                GError* error = nullptr;
                if (e_cal_client_get_view_sync(E_CAL_CLIENT(client), sexp.constData(), &view,
                                               cancel, &error)) {
                    views->add(view);
                    // The tasks found at once are announced too.
                    e_cal_client_view_start(view, &error);
                }
                if (!error) continue;
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                const QString why = text(error->message);
                g_clear_error(&error);
                session->forget(lists[i].uid);
                if (cancelled) throw PersonalDataError(Kind::storeSilent);
                throw PersonalDataError(Kind::storeFailed,
                                        lists[i].name + QStringLiteral(": ") + why);
            }
            session->keep(key, std::move(views));
        },
        by);
    if (!co_await std::move(making)) throw PersonalDataError(Kind::storeSilent);
}

} // namespace nolvea

/*
 * Makes Evolution Data Server's blocking library calls on a thread of the session's own, which
 * runs its own GLib main context. `post` hands a job to that context, and `open` connects the
 * registry there through `run`. The registry's signals arrive on the same context and retake a
 * picture of every source, which is swapped in under the mutex. Clients are made on demand, cached
 * by uid and kind, and forgotten when their source goes. The cancellables of unfinished jobs are
 * listed in `m_live`, so the destructor can cut every call short before it stops the loop and
 * joins the thread.
 */
#include "platform/linux/personal/EdsSession.h"

#include "platform/PersonalDataError.h"
#include "support/Clock.h"
#include "support/PeerText.h"

#include <libebook/libebook.h>
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include <QDebug>
#include <QTimeZone>

namespace nolvea {

namespace {

// The library may hand back null strings; these become empty QStrings.
QString text(const char* value) {
    return QString::fromUtf8(value ? value : "");
}

// The backend named by the first of these extensions the source has.
QString backendOf(ESource* source) {
    // For example, an account source that has both a collection and a calendar extension reports
    // the collection's backend.
    for (const char* name : {E_SOURCE_EXTENSION_COLLECTION, E_SOURCE_EXTENSION_CALENDAR,
                             E_SOURCE_EXTENSION_TASK_LIST, E_SOURCE_EXTENSION_ADDRESS_BOOK})
        if (e_source_has_extension(source, name))
            return text(e_source_backend_get_backend_name(
                E_SOURCE_BACKEND(e_source_get_extension(source, name))));
    return {};
}

// The account a source belongs to: its collection, else the group above it; the computer's
// own group, or none, is "Local".
QString accountOf(ESourceRegistry* registry, ESource* source) {
    if (ESource* collection =
            e_source_registry_find_extension(registry, source, E_SOURCE_EXTENSION_COLLECTION)) {
        const QString name = text(e_source_get_display_name(collection));
        // The collection found is owned here and is released once its name is read.
        g_object_unref(collection);
        return name;
    }
    const char* parent = e_source_get_parent(source);
    if (!parent || !*parent || g_strcmp0(parent, "local-stub") == 0) return QStringLiteral("Local");
    ESource* group = e_source_registry_ref_source(registry, parent);
    // A parent uid that the registry no longer has also falls back to Local.
    if (!group) return QStringLiteral("Local");
    const QString name = text(e_source_get_display_name(group));
    g_object_unref(group);
    return name;
}

// Each posted job runs once and is then removed from the context; `dropJob` deletes the
// heap-allocated `std::function` afterwards.
gboolean runJob(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void dropJob(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

EdsSession::EdsSession(Clock& (*clock)(), std::chrono::milliseconds answerWithin)
    : m_clock(clock)
    , m_answerWithin(answerWithin) {}

EdsSession::~EdsSession() {
    // A session whose thread never started has no context or loop to free.
    if (!m_thread.joinable()) return;
    // Calls in progress end at once, and those still queued begin cancelled; the loop then
    // stops and the thread is left.
    {
        std::lock_guard lock(m_mutex);
        // Cancelled under the mutex, because jobs on the session's thread add and remove
        // cancellables concurrently.
        for (GCancellable* cancel : m_live)
            g_cancellable_cancel(cancel);
    }
    // Clients, kept objects and the registry are released on their own thread, as the last job
    // before the loop quits; jobs queued before it still run first, already cancelled.
    post([this] {
        m_kept.clear();
        for (auto& [key, client] : m_clients)
            g_object_unref(client);
        m_clients.clear();
        if (m_registry) {
            g_signal_handlers_disconnect_by_data(m_registry, this);
            g_clear_object(&m_registry);
        }
        g_main_loop_quit(m_loop);
    });
    // The thread is joined before the loop and context are unreffed, because it uses both until
    // the loop returns.
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void EdsSession::startThread() {
    if (m_thread.joinable()) return;
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread([this] {
        // Signals of the registry and the clients come to this thread's own context.
        g_main_context_push_thread_default(m_context);
        g_main_loop_run(m_loop);
        g_main_context_pop_thread_default(m_context);
    });
}

void EdsSession::post(std::function<void()> job) {
    // GLib runs the job at once when the calling thread already owns the context (a job posting
    // from the session's thread); otherwise the job is queued.
    g_main_context_invoke_full(m_context, G_PRIORITY_DEFAULT, runJob,
                               new std::function<void()>(std::move(job)), dropJob);
}

EdsSession::Cancellable EdsSession::newCancellable() {
    GCancellable* cancel = g_cancellable_new();
    {
        std::lock_guard lock(m_mutex);
        // Registered before its job is posted, so the destructor can cancel the job even while it
        // is still queued; the shared pointer unrefs the cancellable when the last holder lets go.
        m_live.push_back(cancel);
    }
    return Cancellable(cancel, g_object_unref);
}

void EdsSession::dropCancellable(GCancellable* cancel) {
    std::lock_guard lock(m_mutex);
    std::erase(m_live, cancel);
}

void EdsSession::logSilent(const Source& source, const PersonalDataError& why) {
    qInfo() << "Fonte" << source.name << "sem resposta:" << why.detail();
}

QCoro::Task<bool> EdsSession::open(Deadline by) {
    // A successful open is final: the thread and the registry stay.
    if (m_answered == true) co_return true;
    // Alive till the answer comes, whoever lets go of the session meanwhile.
    const auto keep = shared_from_this();
    // After a failure, any call within kRetry answers false without asking. For example, a failure
    // at uptime 100 s refuses calls until 130 s.
    if (m_answered == false && clock().uptime() - m_failedAt < kRetry) co_return false;
    // Callers that arrive during an open wait for its answer instead of connecting a second time.
    if (m_opening) {
        Promise<bool> waiting;
        m_waiters.push_back(waiting);
        co_return co_await waiting;
    }
    m_opening = true;
    startThread();
    auto connecting =
        run([this](ESourceRegistry*, GCancellable* cancel) { return connectRegistry(cancel); }, by);
    // The result is empty when the deadline passed before `connectRegistry` returned, and that
    // counts as no answer.
    const std::optional<bool> connected = co_await std::move(connecting);
    const bool answered = connected.value_or(false);
    if (!connected) qInfo() << "Evolution Data Server não respondeu a tempo";
    m_answered = answered;
    if (!answered) m_failedAt = clock().uptime();
    m_opening = false;
    for (auto& waiter : std::exchange(m_waiters, {}))
        waiter.resolve(answered);
    co_return answered;
}

QCoro::Task<void> EdsSession::ready(Deadline by) {
    auto opening = open(by);
    if (!co_await std::move(opening)) throw PersonalDataError(PersonalDataError::Kind::storeSilent);
}

bool EdsSession::connectRegistry(GCancellable* cancel) {
    if (m_registry) return true;
    GError* error = nullptr;
    m_registry = e_source_registry_new_sync(cancel, &error);
    if (!m_registry) {
        qInfo() << "Evolution Data Server não respondeu:"
                << PeerText::fromUtf8(error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    // The registry is made even when no server owns its name; a server that answered has at
    // least its built-in sources.
    GList* any = e_source_registry_list_sources(m_registry, nullptr);
    const bool answered = any != nullptr;
    g_list_free_full(any, g_object_unref);
    if (!answered) {
        qInfo() << "Evolution Data Server não respondeu: nenhuma fonte no registro";
        g_clear_object(&m_registry);
        return false;
    }
    // Handlers are connected only after the check, so a registry that was just dropped carries
    // none. Removal and disabling first forget the source's cached clients.
    for (const char* name : {"source-added", "source-changed", "source-enabled"})
        g_signal_connect(m_registry, name, G_CALLBACK(sourceEvent), this);
    for (const char* name : {"source-removed", "source-disabled"})
        g_signal_connect(m_registry, name, G_CALLBACK(sourceGone), this);
    takePicture();
    return true;
}

void EdsSession::sourceEvent(ESourceRegistry*, void*, EdsSession* self) {
    self->takePicture();
}

void EdsSession::sourceGone(ESourceRegistry*, void* source, EdsSession* self) {
    self->forget(text(e_source_get_uid(E_SOURCE(source))));
    self->takePicture();
}

void EdsSession::takePicture() {
    // The picture is built without the lock and only moved in under it, so readers on other
    // threads wait just for the move.
    std::vector<Source> picture;
    GList* all = e_source_registry_list_sources(m_registry, nullptr);
    for (GList* item = all; item; item = item->next) {
        ESource* s = E_SOURCE(item->data);
        Source source;
        source.uid = text(e_source_get_uid(s));
        source.parent = text(e_source_get_parent(s));
        source.name = text(e_source_get_display_name(s));
        source.backend = backendOf(s);
        source.account = accountOf(m_registry, s);
        source.enabled = e_source_registry_check_enabled(m_registry, s);
        source.calendar = e_source_has_extension(s, E_SOURCE_EXTENSION_CALENDAR);
        source.taskList = e_source_has_extension(s, E_SOURCE_EXTENSION_TASK_LIST);
        source.addressBook = e_source_has_extension(s, E_SOURCE_EXTENSION_ADDRESS_BOOK);
        source.collection = e_source_has_extension(s, E_SOURCE_EXTENSION_COLLECTION);
        picture.push_back(std::move(source));
    }
    g_list_free_full(all, g_object_unref);
    std::lock_guard lock(m_mutex);
    m_picture = std::move(picture);
}

std::vector<EdsSession::Source> EdsSession::sources() const {
    std::lock_guard lock(m_mutex);
    return m_picture;
}

EClient* EdsSession::client(const QString& uid, int kind, GCancellable* cancel) {
    const auto key = std::make_pair(uid, kind);
    // Clients are cached per uid and kind, so a source read both as a calendar and as a task list
    // gets two.
    if (auto it = m_clients.find(key); it != m_clients.end()) return it->second;
    ESource* source = e_source_registry_ref_source(m_registry, uid.toUtf8().constData());
    // A uid the registry no longer knows is reported as a store failure, not as silence.
    if (!source)
        throw PersonalDataError(PersonalDataError::Kind::storeFailed,
                                QStringLiteral("a fonte %1 não existe mais").arg(uid));
    GError* error = nullptr;
    // Remote stores are read from their copy on this computer: no wait for the network.
    const guint32 noWait = G_MAXUINT32;
    EClient* client =
        kind == contacts
            ? e_book_client_connect_sync(source, noWait, cancel, &error)
            : e_cal_client_connect_sync(source, ECalClientSourceType(kind), noWait, cancel, &error);
    g_object_unref(source);
    if (!client) {
        // Only a cancellation counts as silence; any other error carries the library's message.
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        const QString why = text(error ? error->message : nullptr);
        g_clear_error(&error);
        // Cut short by the deadline: the store did not answer, and nothing reached it.
        if (cancelled) throw PersonalDataError(PersonalDataError::Kind::storeSilent);
        throw PersonalDataError(PersonalDataError::Kind::storeFailed, why);
    }
    if (kind != contacts) {
        // Times without a zone are the person's local time.
        const QByteArray zoneName = QTimeZone::systemTimeZoneId();
        ICalTimezone* zone = i_cal_timezone_get_builtin_timezone(zoneName.constData());
        // If the system zone id is not among the built-in zones, the client keeps its own default.
        if (zone) e_cal_client_set_default_timezone(E_CAL_CLIENT(client), zone);
    }
    // Only connected clients are cached, so a failed connection is tried again on the next call.
    m_clients[key] = client;
    return client;
}

void EdsSession::forget(const QString& uid) {
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        // Drops every kind of client of the source, unreffing each one, so the next `client` call
        // connects afresh.
        if (it->first.first == uid) {
            g_object_unref(it->second);
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
}

void EdsSession::keep(const QString& key, std::shared_ptr<void> what) {
    // An empty pointer removes what was kept under the key; otherwise the earlier value is
    // replaced and released here, on the session's thread.
    if (what)
        m_kept[key] = std::move(what);
    else
        m_kept.erase(key);
}

} // namespace nolvea

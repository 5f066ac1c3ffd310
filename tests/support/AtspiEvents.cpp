/*
 * Collects AT-SPI events from one process on a worker thread that runs a private GLib main
 * context. The constructor starts the thread; run registers one listener for every type and turns
 * the loop; onEvent appends each event from the watched process to a list under the mutex. The
 * destructor asks the loop to quit from inside its own context, keeps the Qt loop turning until
 * run has deregistered and restored the default context, and only then joins.
 */
#include "support/AtspiEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

#undef signals
#include <atspi/atspi.h>

namespace nolvea::test {

namespace {

// Copies a string the library handed over and frees it; a null pointer gives an empty string.
QString take(gchar* text) {
    const QString out = QString::fromUtf8(text ? text : "");
    g_free(text);
    return out;
}

} // namespace

struct AtspiEvents::Listener {
    qint64 pid = 0;
    QStringList types;
    // Made with the object, before the thread exists, so the destructor can always invoke on this
    // context and the Listener's destructor can always unref it.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    // Set only once every type is registered; ready runs the probe only after this, so a probe
    // never fires before anything listens.
    std::atomic<bool> listening = false;
    std::atomic<bool> finished = false;
    mutable std::mutex lock;
    QList<HeardEvent> heard;
    std::thread thread;

    ~Listener() {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    static void onEvent(AtspiEvent* event, void* data);
    void run();
};

// Called on the listener's thread, which owns the event.
void AtspiEvents::Listener::onEvent(AtspiEvent* event, void* data) {
    auto* self = static_cast<Listener*>(data);
    // Only events whose source belongs to the watched process are kept, but the event is freed on
    // every path, kept or not.
    if (event->source &&
        atspi_accessible_get_process_id(event->source, nullptr) == guint(self->pid)) {
        HeardEvent e;
        e.type = QString::fromUtf8(event->type);
        e.role = take(atspi_accessible_get_role_name(event->source, nullptr));
        e.name = take(atspi_accessible_get_name(event->source, nullptr));
        e.detail1 = event->detail1;
        // Only a string payload is copied; for any other payload value stays empty.
        if (G_VALUE_HOLDS_STRING(&event->any_data))
            e.value = QString::fromUtf8(g_value_get_string(&event->any_data));
        const std::lock_guard guard(self->lock);
        self->heard << e;
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiEvents::Listener::run() {
    // Thread default and the library's own context, so replies and callbacks are dispatched by
    // this thread's loop and not by the default one.
    g_main_context_push_thread_default(context);
    atspi_init();
    atspi_set_main_context(context);
    AtspiEventListener* listener = atspi_event_listener_new(&Listener::onEvent, this, nullptr);
    for (const QString& type : types)
        atspi_event_listener_register(listener, type.toUtf8().constData(), nullptr);
    listening = true;
    g_main_loop_run(loop);
    for (const QString& type : types)
        atspi_event_listener_deregister(listener, type.toUtf8().constData(), nullptr);
    g_object_unref(listener);
    // Back to the loop it had: the readers of the tree in this process expect it there.
    atspi_set_main_context(g_main_context_default());
    g_main_context_pop_thread_default(context);
    finished = true;
}

AtspiEvents::AtspiEvents(qint64 pid, const QStringList& types)
    : m_listener(std::make_unique<Listener>()) {
    m_listener->pid = pid;
    m_listener->types = types;
    m_listener->thread = std::thread([l = m_listener.get()] { l->run(); });
}

AtspiEvents::~AtspiEvents() {
    // Quit from the loop itself: a quit asked before it runs would be lost.
    g_main_context_invoke(
        m_listener->context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_listener->loop);
    // Deregistering tells the application, which answers from this thread's loop.
    while (!m_listener->finished)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    m_listener->thread.join();
}

bool AtspiEvents::ready(const std::function<void()>& probe) {
    QElapsedTimer waited;
    waited.start();
    // Up to 30 s in rounds of at most 500 ms: each round probes once listening and waits for any
    // event; the first batch heard only proves delivery and is cleared, so later reads see just
    // what follows.
    while (waited.elapsed() < 30000) {
        if (m_listener->listening) probe();
        if (QTest::qWaitFor([&] { return !heard().isEmpty(); }, 500)) {
            clear();
            return true;
        }
    }
    return false;
}

QList<HeardEvent> AtspiEvents::heard() const {
    const std::lock_guard guard(m_listener->lock);
    return m_listener->heard;
}

void AtspiEvents::clear() {
    const std::lock_guard guard(m_listener->lock);
    m_listener->heard.clear();
}

} // namespace nolvea::test

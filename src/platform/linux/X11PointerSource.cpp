/*
 * Reports the pointer's moves, and its left and right presses, to PointerSource's listeners. While
 * watched, a reader thread on a connection of its own takes XInput 2 raw events from the root
 * window and queues calls to the main thread, which reads the position from Qt and publishes it.
 * Without that connection or XInput 2, a 100 ms timer polls the position instead. startWatching
 * and stopWatching bracket a watch: stop joins the thread before the connection and pipe close,
 * and bumps a generation count so that calls queued by an ended watch do nothing.
 */
#include "platform/linux/X11PointerSource.h"

#include "platform/linux/X11Display.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace nolvea {

X11PointerSource::X11PointerSource(QByteArray displayName)
    : m_displayName(std::move(displayName))
    , m_context(std::make_unique<QObject>()) {}

// Stopping joins the reader thread, which uses this object's members, before they are destroyed.
X11PointerSource::~X11PointerSource() {
    stopWatching();
}

QPoint X11PointerSource::position() const {
    return QCursor::pos();
}

bool X11PointerSource::isButtonHeld() const {
    // Uses the application's connection, not the watch's, so it answers whether or not a watch
    // runs; with no application or no X11 connection it answers false.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // A false return, as when the pointer is on another screen than the root window's, counts as
    // no button held.
    if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rootX, &rootY, &x, &y, &mask))
        return false;
    // The wheel's buttons are never held.
    return mask & (Button1Mask | Button2Mask | Button3Mask);
}

QList<QRect> X11PointerSource::screens() const {
    QList<QRect> out;
    for (const QScreen* screen : QGuiApplication::screens())
        out << screen->geometry();
    return out;
}

void X11PointerSource::startWatching() {
    // m_last starts at the current position in either mode, so the first report is a real move.
    m_last = QCursor::pos();
    auto opened = X11Display::open(m_displayName);
    // If the connection cannot be opened, or XInput 2 or the wake pipe is missing, control falls
    // through to the polling timer below.
    if (auto* display = std::get_if<std::unique_ptr<X11Display>>(&opened)) {
        Display* dpy = (*display)->get();
        const auto setup = (*display)->settingUpExtensions();
        // Raw events reach every client from 2.1 on.
        const std::optional<int> opcode = (*display)->xinput2Opcode(1);
        // Non-blocking, so the thread can drain the pipe in a loop and wake() never blocks;
        // close-on-exec keeps the ends out of child processes.
        if (opcode && ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) == 0) {
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_RawMotion);
            XISetMask(bits, XI_RawButtonPress);
            XIEventMask mask{XIAllMasterDevices, int(sizeof(bits)), bits};
            // Selecting for all master devices on the root window gets raw events wherever the
            // pointer is; XSync has the server take the selection before the thread takes over the
            // connection.
            XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
            XSync(dpy, False);
            // Every member the thread reads is set before it starts, so it needs no lock for them.
            m_display = std::move(*display);
            m_xiOpcode = *opcode;
            m_stopping = false;
            m_thread.reset(QThread::create([this] { run(); }));
            m_thread->setObjectName(QStringLiteral("Nolvea.ponteiro"));
            m_thread->start();
            return;
        }
    }
    m_poll = new QTimer(m_context.get());
    m_poll->setInterval(100);
    // The guard skips a timeout that arrives once stopWatching has cleared m_poll.
    QObject::connect(m_poll, &QTimer::timeout, m_context.get(), [this] {
        if (m_poll) reportMotion();
    });
    m_poll->start();
}

void X11PointerSource::stopWatching() {
    if (m_thread) {
        // The flag goes up before the wake, so the thread, back from poll, sees it and leaves its
        // loop; wait() joins it before the display is destroyed below.
        m_stopping = true;
        wake();
        m_thread->wait();
        m_thread.reset();
    }
    m_display.reset();
    // Reset to -1, so a second stop closes nothing twice and a later start can open a new pipe.
    for (int& fd : m_wake)
        if (fd >= 0) ::close(std::exchange(fd, -1));
    // A listener may drop its watch from within the timer's own call.
    if (QTimer* poll = std::exchange(m_poll, nullptr)) {
        poll->stop();
        poll->deleteLater();
    }
    // Calls the ended thread queued must not report to a later watch.
    ++m_generation;
    // Cleared so the next watch's first move queues a call; a call still in flight will be dropped
    // by its old generation.
    m_motionQueued = false;
}

void X11PointerSource::wake() {
    // One byte is enough: the thread only needs poll to return and drains whatever is there; on a
    // full pipe the write fails without blocking, and the thread is already due to wake.
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(m_wake[1], &byte, 1);
}

// Runs on the main thread; a position equal to the last is dropped, e.g. raw motion while the
// pointer is pinned at a screen edge.
void X11PointerSource::reportMotion() {
    const QPoint at = QCursor::pos();
    if (at == m_last) return;
    m_last = at;
    publish({Event::Kind::moved, at});
}

void X11PointerSource::run() {
    Display* dpy = m_display->get();
    QObject* context = m_context.get();
    // Each call this thread queues carries this value, and the main thread drops it once a stop
    // has bumped m_generation.
    const quint64 generation = m_generation;
    // Waiting on both the X socket and the wake pipe lets a stop interrupt an idle wait.
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    while (!m_stopping && !m_display->isBroken()) {
        // Events Xlib has already read into its buffer would not wake poll, so they are drained
        // first.
        while (!m_display->isBroken() && XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            XGenericEventCookie* cookie = &ev.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_xiOpcode) continue;
            // A burst of moves asks for the position once.
            if (cookie->evtype == XI_RawMotion) {
                // exchange returns the old value: only the first move since the last report queues
                // a call; the main thread clears the flag before reading the position, so a later
                // move queues anew.
                if (!m_motionQueued.exchange(true))
                    QMetaObject::invokeMethod(
                        context,
                        [this, generation] {
                            if (generation != m_generation) return;
                            m_motionQueued = false;
                            reportMotion();
                        },
                        Qt::QueuedConnection);
            } else if (cookie->evtype == XI_RawButtonPress) {
                // Only the left and right buttons press: not the wheel's steps, nor the middle.
                if (!XGetEventData(dpy, cookie)) continue;
                const int button = static_cast<const XIRawEvent*>(cookie->data)->detail;
                XFreeEventData(dpy, cookie);
                if (button != Button1 && button != Button3) continue;
                QMetaObject::invokeMethod(
                    context,
                    [this, generation] {
                        if (generation != m_generation) return;
                        // A pending move is reported first, so the press comes at a position
                        // listeners already have; the second check covers a listener that ends the
                        // watch from within that report.
                        reportMotion();
                        if (generation == m_generation)
                            publish({Event::Kind::pressed, QCursor::pos()});
                    },
                    Qt::QueuedConnection);
            }
        }
        if (m_display->isBroken()) break;
        // EINTR only loops again; any other poll failure, or a hung-up X socket, ends the thread.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
        // Draining the pipe lets the next poll block again.
        if (fds[1].revents & POLLIN) {
            char bytes[64];
            while (::read(m_wake[0], bytes, sizeof bytes) > 0) {
            }
        }
    }
}

} // namespace nolvea

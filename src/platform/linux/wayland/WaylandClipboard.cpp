/*
 * Serves the clipboard through the wlr data-control protocol and hands off to `fallback` once that
 * route breaks. connect() opens the display and bind() binds the seat and manager, obtains a
 * device and hooks the display socket to a QSocketNotifier that drives dispatch(). Device events
 * wrap each selection offer in an Offer; selectionChanged() makes it current and counts the
 * change. read() pulls each offered type through a pipe under one deadline. write() builds a
 * Source that also offers text under the usual aliases and serves each request from a thread of
 * its own. After a break, the counts continue upward from the fallback's counts.
 */
#include "platform/linux/wayland/WaylandClipboard.h"

#include "platform/linux/wayland/wlr-data-control-unstable-v1-client-protocol.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace nolvea {

namespace {

// How long reading the whole clipboard may take; an owner that sends nothing does not hold
// the program up longer.
constexpr std::chrono::milliseconds kReadBudget{1500};

// Types of the X11 selection protocol, which carry no contents.
bool isProtocolTarget(const QString& type) {
    // Built once on first use.
    static const QStringList targets{
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),       QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),          QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("CLIPBOARD_MANAGER"),
    };
    return targets.contains(type);
}

// The names programs ask plain text by, beside "text/plain".
const QStringList kTextAliases{QStringLiteral("text/plain;charset=utf-8"),
                               QStringLiteral("UTF8_STRING"), QStringLiteral("TEXT"),
                               QStringLiteral("STRING")};

// Writes `bytes` to `fd` and closes it, off the main thread: the reader may take its time.
void sendAndClose(int fd, QByteArray bytes) {
    // The thread owns both the descriptor and its copy of the bytes, and it is detached, so a slow
    // reader never blocks the event loop and nothing waits for the thread.
    std::thread([fd, bytes = std::move(bytes)] {
        const int flags = fcntl(fd, F_GETFL);
        // Clears O_NONBLOCK so that write blocks until the reader takes the data instead of
        // failing with EAGAIN.
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n < 0 && errno == EINTR) continue;
            // On a write error or a zero-byte write the rest is dropped; the descriptor is still
            // closed, which ends the reader's stream.
            if (n <= 0) break;
            sent += n;
        }
        ::close(fd);
    }).detach();
}

// Everything from `fd` until its end; nothing when the time ran out first.
std::optional<QByteArray> readAll(int fd, const QDeadlineTimer& deadline) {
    QByteArray out;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The remaining time is clamped at zero; once the budget is spent, poll returns at once
        // and the read gives nothing.
        const int ready = ::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return std::nullopt;
        // End of stream: the writer closed its end, so the collected bytes are complete.
        if (n == 0) return out;
        out.append(buffer, n);
    }
}

} // namespace

// Owns one offer proxy together with the types that its offer events announced; destroying the
// Offer destroys the proxy.
struct WaylandClipboard::Offer {
    zwlr_data_control_offer_v1* offer = nullptr;
    QStringList types;
    ~Offer() {
        if (offer) zwlr_data_control_offer_v1_destroy(offer);
    }
};

// `owner` lets the static source listener reach the clipboard's request count and m_own.
struct WaylandClipboard::Source {
    WaylandClipboard* owner = nullptr;
    zwlr_data_control_source_v1* source = nullptr;
    ClipboardData given;   // as written
    ClipboardData offered; // with the other names of its text
    ~Source() {
        if (source) zwlr_data_control_source_v1_destroy(source);
    }
};

struct WaylandClipboard::Globals {
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    bool finished = false;

    // Destroyed in this order, device first and registry last.
    ~Globals() {
        if (device) zwlr_data_control_device_v1_destroy(device);
        if (manager) zwlr_data_control_manager_v1_destroy(manager);
        if (seat) wl_seat_destroy(seat);
        if (registry) wl_registry_destroy(registry);
    }
};

std::unique_ptr<WaylandClipboard> WaylandClipboard::connect(std::shared_ptr<Clipboard> fallback,
                                                            const QByteArray& display) {
    wl_display* connection = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!connection) return nullptr;
    std::unique_ptr<WaylandClipboard> clipboard(
        new WaylandClipboard(connection, std::move(fallback)));
    // A failed bind destroys the new clipboard, whose destructor closes the display.
    if (!clipboard->bind()) return nullptr;
    return clipboard;
}

WaylandClipboard::WaylandClipboard(wl_display* display, std::shared_ptr<Clipboard> fallback)
    : m_display(display)
    , m_fallback(std::move(fallback))
    , m_globals(std::make_unique<Globals>()) {}

// The notifier goes first, so no dispatch can run during teardown. Sources and offers are
// destroyed before the device and manager, and every proxy before the display is disconnected.
WaylandClipboard::~WaylandClipboard() {
    m_notifier.reset();
    m_own.reset();
    m_current.reset();
    m_pending.reset();
    m_globals.reset();
    wl_display_disconnect(m_display);
}

bool WaylandClipboard::bind() {
    static constexpr wl_registry_listener registryListener{
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto* g = static_cast<Globals*>(data);
            if (!g->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
                g->seat =
                    static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            else if (!g->manager &&
                     std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
                g->manager = static_cast<zwlr_data_control_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        },
        [](void*, wl_registry*, uint32_t) {}};
    m_globals->registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_globals->registry, &registryListener, m_globals.get());
    // Both the seat and the manager must be announced by the first roundtrip; otherwise connect()
    // gives nothing.
    if (wl_display_roundtrip(m_display) < 0 || !m_globals->seat || !m_globals->manager)
        return false;

    static constexpr zwlr_data_control_offer_v1_listener offerListener{
        [](void* data, zwlr_data_control_offer_v1*, const char* type) {
            static_cast<Offer*>(data)->types << QString::fromUtf8(type);
        }};
    static constexpr zwlr_data_control_device_v1_listener deviceListener{
        // data_offer: the offer of a selection that follows.
        [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
            auto* self = static_cast<WaylandClipboard*>(data);
            // Replaces any earlier pending offer that was never made the selection, destroying its
            // proxy.
            self->m_pending = std::make_unique<Offer>();
            self->m_pending->offer = offer;
            zwlr_data_control_offer_v1_add_listener(offer, &offerListener, self->m_pending.get());
        },
        // selection
        [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
            auto* self = static_cast<WaylandClipboard*>(data);
            if (!offer) return self->selectionChanged(nullptr);
            // The offer announced just before becomes current, and ownership moves out of
            // m_pending.
            if (self->m_pending && self->m_pending->offer == offer)
                return self->selectionChanged(self->m_pending.release());
            // An offer that was not announced beforehand is still taken, with an empty type list.
            auto unknown = std::make_unique<Offer>();
            unknown->offer = offer;
            self->selectionChanged(unknown.release());
        },
        // finished: the device is no more.
        [](void* data, zwlr_data_control_device_v1*) {
            static_cast<WaylandClipboard*>(data)->m_globals->finished = true;
        },
        // primary_selection: never sent at the version bound.
        [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
            if (offer) zwlr_data_control_offer_v1_destroy(offer);
        }};
    m_globals->device =
        zwlr_data_control_manager_v1_get_data_device(m_globals->manager, m_globals->seat);
    zwlr_data_control_device_v1_add_listener(m_globals->device, &deviceListener, this);
    // The current selection comes at once.
    if (wl_display_roundtrip(m_display) < 0) return false;
    // The roundtrip above delivered the current selection, which counted as a change; counting
    // restarts from zero so that it does not.
    m_changes = 0;

    m_notifier =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this,
                     &WaylandClipboard::dispatch);
    // Connected only with a fallback and a GUI application, because QGuiApplication::clipboard()
    // needs one.
    if (m_fallback && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                         &WaylandClipboard::mirrorOwnCopy);
    return true;
}

void WaylandClipboard::mirrorOwnCopy() {
    QClipboard* x11 = QGuiApplication::clipboard();
    // Only copies that this process made are mirrored, and nothing is mirrored after the Wayland
    // route broke.
    if (!x11->ownsClipboard() || isBroken()) return;
    const QMimeData* mime = x11->mimeData(QClipboard::Clipboard);
    if (!mime) return;
    ClipboardData copy;
    for (const QString& type : mime->formats())
        if (!isProtocolTarget(type) && !copy.contains(type)) copy.set(type, mime->data(type));
    // Qt offers text under its own name only.
    if (mime->hasText() && !copy.contains(QStringLiteral("text/plain")))
        copy.set(QStringLiteral("text/plain"), mime->text().toUtf8());
    // An empty copy would clear the Wayland selection, so it is skipped.
    if (!copy.isEmpty()) write(copy);
}

void WaylandClipboard::selectionChanged(Offer* offer) {
    // Takes ownership of `offer`, which may be null when the selection is cleared, and destroys
    // the previous one.
    m_current.reset(offer);
    ++m_changes;
}

bool WaylandClipboard::isBroken() const {
    return m_globals->finished || wl_display_get_error(m_display) != 0;
}

void WaylandClipboard::dispatch() {
    if (isBroken()) return;
    // prepare_read fails while events are queued, so the queue is emptied first; after that,
    // reading the socket is allowed.
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    wl_display_flush(m_display);
    pollfd p{wl_display_get_fd(m_display), POLLIN, 0};
    // The zero timeout keeps this from ever blocking; with nothing to read, the prepared read has
    // to be cancelled.
    if (::poll(&p, 1, 0) > 0)
        wl_display_read_events(m_display);
    else
        wl_display_cancel_read(m_display);
    wl_display_dispatch_pending(m_display);
    if (isBroken()) {
        m_notifier->setEnabled(false);
        // Counted on from here by the fallback, without ever going back.
        m_fallbackBase = m_changes + 1 - (m_fallback ? m_fallback->changeCount() : 0);
    }
}

void WaylandClipboard::settle() {
    if (isBroken()) return;
    // The roundtrip makes the compositor act on the requests just sent; dispatch() then handles
    // what it answered, such as a cancelled source.
    wl_display_roundtrip(m_display);
    dispatch();
}

quint64 WaylandClipboard::changeCount() const {
    if (isBroken() && m_fallback) return m_fallbackBase + m_fallback->changeCount();
    return m_changes;
}

std::optional<quint64> WaylandClipboard::requestCount() const {
    if (isBroken()) return m_fallback ? m_fallback->requestCount() : std::nullopt;
    // What the fallback owns (the primary selection) is asked for there.
    const auto fallbackRequests = m_fallback ? m_fallback->requestCount() : std::nullopt;
    // Requests served by this process through the compositor, plus those the fallback counted
    // itself.
    return m_requests + fallbackRequests.value_or(0);
}

bool WaylandClipboard::hasPrimary() const {
    return m_fallback && m_fallback->hasPrimary();
}

quint64 WaylandClipboard::primaryChangeCount() const {
    return m_fallback ? m_fallback->primaryChangeCount() : 0;
}

ClipboardData WaylandClipboard::readPrimary() {
    return m_fallback ? m_fallback->readPrimary() : ClipboardData();
}

void WaylandClipboard::writePrimary(const ClipboardData& data) {
    if (m_fallback) m_fallback->writePrimary(data);
}

ClipboardData WaylandClipboard::read() {
    // Handles pending events first, so that m_current and a possible break are up to date.
    dispatch();
    if (isBroken()) return m_fallback ? m_fallback->read() : ClipboardData();
    // Asking the compositor would come back to this process, waiting here.
    if (m_fallback && QGuiApplication::clipboard()->ownsClipboard()) return m_fallback->read();
    // This process's own selection is answered from memory, without the added aliases.
    if (m_own) return m_own->given;
    if (!m_current) return {};

    ClipboardData out;
    const QDeadlineTimer deadline(kReadBudget);
    const QStringList types = m_current->types;
    for (const QString& type : types) {
        // Once the budget is spent, every remaining type is skipped, so a slow owner costs at most
        // 1500 ms in all.
        if (isProtocolTarget(type) || out.contains(type) || deadline.hasExpired()) continue;
        int fds[2];
        // If no pipe can be made, the types gathered so far are returned.
        if (pipe2(fds, O_CLOEXEC) != 0) break;
        zwlr_data_control_offer_v1_receive(m_current->offer, type.toUtf8().constData(), fds[1]);
        ::close(fds[1]);
        // The local write end is closed so that the owner's close brings end of stream; the flush
        // sends the receive request before the wait.
        wl_display_flush(m_display);
        // A type whose read timed out or failed is left out.
        if (const auto bytes = readAll(fds[0], deadline)) out.set(type, *bytes);
        ::close(fds[0]);
    }
    return out;
}

void WaylandClipboard::write(const ClipboardData& data) {
    dispatch();
    if (isBroken()) {
        if (m_fallback) m_fallback->write(data);
        return;
    }
    if (data.isEmpty()) {
        // Clearing the selection also drops this process's own source.
        zwlr_data_control_device_v1_set_selection(m_globals->device, nullptr);
        m_own.reset();
        return settle();
    }
    static constexpr zwlr_data_control_source_v1_listener sourceListener{
        // send: a program asks for one type.
        [](void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
            auto* source = static_cast<Source*>(data);
            const QString name = QString::fromUtf8(type);
            // A type that was never offered gets a closed descriptor, so the asker reads nothing.
            if (!source->offered.contains(name)) {
                ::close(fd);
                return;
            }
            ++source->owner->m_requests;
            // The request is counted before sending, so requestCount() rises even when the write
            // fails.
            sendAndClose(fd, source->offered.value(name));
        },
        // cancelled: another selection took its place.
        [](void* data, zwlr_data_control_source_v1*) {
            auto* source = static_cast<Source*>(data);
            // Reset only while this source is still the current one; a newer source may already
            // have replaced it.
            if (source->owner->m_own.get() == source) source->owner->m_own.reset();
        }};

    auto source = std::make_unique<Source>();
    source->owner = this;
    source->given = data;
    source->offered = data;
    // text/plain is copied under every alias that `data` lacks. With text/plain and UTF8_STRING
    // given, for example, the given UTF8_STRING stays and the other three aliases are added.
    if (data.contains(QStringLiteral("text/plain")))
        for (const QString& alias : kTextAliases)
            if (!source->offered.contains(alias))
                source->offered.set(alias, data.value(QStringLiteral("text/plain")));
    source->source = zwlr_data_control_manager_v1_create_data_source(m_globals->manager);
    zwlr_data_control_source_v1_add_listener(source->source, &sourceListener, source.get());
    for (const ClipboardData::Format& f : source->offered.formats())
        zwlr_data_control_source_v1_offer(source->source, f.type.toUtf8().constData());
    zwlr_data_control_device_v1_set_selection(m_globals->device, source->source);
    // The one before, if any, was cancelled by this selection.
    m_own = std::move(source);
    // The selection takes effect on the compositor before write() returns.
    settle();
}

} // namespace nolvea

/*
 * Reads and writes the clipboard and primary selection through QClipboard, and on X11 also counts
 * who asks this process for its selections. A native event filter sees each SelectionRequest and
 * counts those for real contents. It files them by selection, by the change count the contents had
 * when asked, and by the asker's client id. The focus queries then match the focused window's
 * client, or any client of the same process, against those files. readWithoutWaiting reads another
 * program's selection through X11SelectionReader under a time budget. Counting needs the counted
 * mode and an X11 connection.
 */
#include "platform/linux/QtClipboard.h"

#include "platform/linux/X11SelectionReader.h"
#include "support/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <memory>

// Xlib's own declaration; its header's macros (None, Unsorted) would break the Qt headers
// compiled after this file.
extern "C" unsigned long XInternAtom(_XDisplay* display, const char* name, int onlyIfExists);
extern "C" char* XDisplayString(_XDisplay* display);

namespace nolvea {

namespace {

// How long the program that owns a selection has to give all it holds; one that takes longer
// is taken for hung.
constexpr auto readBudget = std::chrono::milliseconds(1500);

// Targets of the selection protocol itself, which carry no contents.
bool isProtocolTarget(const QString& type) {
    // The same names whose atoms the constructor interns into m_protocolAtoms; readMode leaves
    // them out of what it copies.
    static const QSet<QString> targets{
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),       QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),          QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("CLIPBOARD_MANAGER"),
    };
    return targets.contains(type);
}

ClipboardData readMode(QClipboard::Mode mode) {
    ClipboardData out;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(mode);
    if (!mime) return out;
    for (const QString& type : mime->formats()) {
        // A format listed twice is copied only the first time.
        if (isProtocolTarget(type) || out.contains(type)) continue;
        out.set(type, mime->data(type));
    }
    return out;
}

void writeMode(QClipboard::Mode mode, const ClipboardData& data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty ClipboardData clears the selection instead of offering a QMimeData with no formats.
    if (data.isEmpty()) {
        clipboard->clear(mode);
        return;
    }
    auto* mime = new QMimeData;
    for (const ClipboardData::Format& f : data.formats())
        mime->setData(f.type, f.data);
    clipboard->setMimeData(mime, mode); // the clipboard owns it
}

} // namespace

QtClipboard::QtClipboard(Requests requests, QObject* parent)
    : QObject(parent) {
    // Both counts key the askers' files: a request is filed under the count current when it
    // arrives, so requests for earlier contents stay apart from those for later ones.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        ++m_changeCount;
        m_pids.clear(); // a client's number may be another's once it is gone
    });
    connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this,
            [this] { ++m_primaryChangeCount; });
    // Without an X11 display nothing is counted, and only the plain Qt reads and writes work.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return;
    _XDisplay* display = x11->display();
    m_clipboardAtom = quint32(XInternAtom(display, "CLIPBOARD", 0));
    // The uncounted mode still needs m_clipboardAtom, which readWithoutWaiting uses to ask who
    // owns the clipboard.
    if (requests == Requests::uncounted) return;
    m_primaryAtom = quint32(XInternAtom(display, "PRIMARY", 0));
    m_targetsAtom = quint32(XInternAtom(display, "TARGETS", 0));
    // resource_id_mask covers the bits a client chooses for its own resource ids. Clearing them
    // from a window id leaves the bits naming the client, so two windows of one connection compare
    // equal.
    if (xcb_connection_t* connection = x11->connection())
        m_resourceMask = xcb_get_setup(connection)->resource_id_mask;
    for (const char* name : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                             "INSERT_SELECTION", "INSERT_PROPERTY", "CLIPBOARD_MANAGER"})
        m_protocolAtoms.insert(quint32(XInternAtom(display, name, 0)));
    // Set last, because requestCount and focusClient check it before using the atoms and mask
    // filled above.
    m_counting = true;
    qApp->installNativeEventFilter(this);
}

QtClipboard::~QtClipboard() {
    if (m_counting && qApp) qApp->removeNativeEventFilter(this);
}

std::optional<quint64> QtClipboard::requestCount() const {
    if (!m_counting) return std::nullopt;
    return m_requests;
}

bool QtClipboard::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type only marks an event sent by another client, so it is masked off
    // to catch sent requests too.
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    // Asking which types there are is no paste yet; asking for one is.
    const bool clipboard = request->selection == m_clipboardAtom;
    const bool primary = request->selection == m_primaryAtom;
    // With mask 0x001fffff, window 0x04a00007 gives client 0x04a00000.
    const quint32 client = request->requestor & ~m_resourceMask;
    if ((clipboard || primary) && !m_protocolAtoms.contains(request->target)) {
        // This total, the one requestCount reports, counts both selections together.
        ++m_requests;
        QMap<quint64, Askers>& byContents = clipboard ? m_clipboardAskers : m_primaryAskers;
        Askers& askers = byContents[clipboard ? m_changeCount : m_primaryChangeCount];
        // At most the eight newest contents per selection keep a file. Keys rise with the change
        // counts, so erasing from begin drops the oldest and never the one just used.
        while (byContents.size() > 8)
            byContents.erase(byContents.begin());
        // Per-client counts feed the focus queries. The log keeps at most sixteen requests per
        // contents, with their uptime, for requestReport.
        ++askers.requests[client];
        if (askers.log.size() < 16)
            askers.log.append({.window = request->requestor,
                               .target = request->target,
                               .uptime = Clock::shared().uptime().count()});
    }
    // TARGETS requests are counted apart, and only for the clipboard, so a look at the types can
    // be told from a request for contents.
    if (clipboard && request->target == m_targetsAtom) ++m_typeRequests[client];
    // Always lets the event through, so Qt still answers the request.
    return false;
}

std::optional<quint64> QtClipboard::focusTypeRequestCount() const {
    const auto client = focusClient();
    if (!client) return std::nullopt;
    // A focus on no window counts as zero requests, not as unknown.
    return *client == 0 ? 0 : requestsOf(m_typeRequests, *client);
}

std::optional<quint64> QtClipboard::focusRequestCount(Selection selection,
                                                      quint64 changeCount) const {
    const auto client = focusClient();
    if (!client) return std::nullopt;
    const auto& byContents = selection == Selection::primary ? m_primaryAskers : m_clipboardAskers;
    if (*client == 0) return 0;
    // value() on a count nobody asked under gives an empty file, and so zero.
    return requestsOf(byContents.value(changeCount).requests, *client);
}

QString QtClipboard::requestReport(Selection selection, quint64 changeCount) const {
    const auto& byContents = selection == Selection::primary ? m_primaryAskers : m_clipboardAskers;
    const Askers askers = byContents.value(changeCount);
    if (askers.log.isEmpty()) return QStringLiteral("ninguém pediu");
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // 0 when the focus is unknown or on no window; then no line is marked as in focus.
    const quint32 front = focusClient().value_or(0);
    QStringList lines;
    for (const Askers::Request& r : askers.log) {
        QString target = QString::number(r.target);
        if (connection) {
            // Each atom's name costs a round trip to the server; when the reply fails, the number
            // stands.
            const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> name(
                xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, r.target),
                                        nullptr),
                &std::free);
            if (name)
                target = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                             xcb_get_atom_name_name_length(name.get()));
        }
        const bool fromFront = front != 0 && sameProgram(r.window & ~m_resourceMask, front);
        lines << QStringLiteral("janela 0x%1%2 pediu %3 em %4 ms")
                     .arg(r.window, 0, 16)
                     .arg(fromFront ? QStringLiteral(" (em foco)") : QString())
                     .arg(target)
                     .arg(r.uptime);
    }
    return lines.join(QStringLiteral("; "));
}

// Sums the counts of every client in the same process as front, not only front's own connection.
quint64 QtClipboard::requestsOf(const QHash<quint32, quint64>& requests, quint32 front) const {
    quint64 count = 0;
    for (auto it = requests.begin(); it != requests.end(); ++it)
        if (sameProgram(it.key(), front)) count += it.value();
    return count;
}

// Two clients are one program when they are equal, or when the X-Resource extension reports the
// same local process id for both. An unknown pid of 0 never matches. Each lookup, found or not, is
// cached in m_pids until the clipboard next changes.
bool QtClipboard::sameProgram(quint32 client, quint32 front) const {
    if (client == front) return true;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    auto pid = [&](quint32 c) -> qint64 {
        if (auto known = m_pids.constFind(c); known != m_pids.cend()) return *known;
        qint64 found = 0;
        const xcb_res_client_id_spec_t spec{.client = c,
                                            .mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        const std::unique_ptr<xcb_res_query_client_ids_reply_t, decltype(&std::free)> reply(
            connection ? xcb_res_query_client_ids_reply(
                             connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr)
                       : nullptr,
            &std::free);
        if (reply) {
            auto ids = xcb_res_query_client_ids_ids_iterator(reply.get());
            // Only a reply carrying exactly one value is read as the pid; anything else leaves 0.
            if (ids.rem > 0 && xcb_res_client_id_value_value_length(ids.data) == 1)
                found = *xcb_res_client_id_value_value(ids.data);
        }
        m_pids.insert(c, found);
        return found;
    };
    const qint64 program = pid(front);
    return program != 0 && pid(client) == program;
}

std::optional<quint32> QtClipboard::focusClient() const {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // A mask of 0 means the setup was never read, so a window could not be reduced to its client.
    if (!m_counting || m_resourceMask == 0 || !x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (!reply) return std::nullopt;
    const xcb_window_t focus = reply->focus;
    // No window (None, PointerRoot): nobody to hear from.
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return 0;
    // Reduced to its client, to compare with the keys the filter stored.
    return focus & ~m_resourceMask;
}

bool QtClipboard::hasOwner(quint32 selection) const {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without a connection or a selection atom an owner is assumed, so the caller goes on to the
    // reader instead of reporting empty contents.
    if (!connection || selection == XCB_ATOM_NONE) return true;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection),
                                      nullptr),
        &std::free);
    // A failed query also counts as owned, for the same reason.
    return !reply || reply->owner != XCB_NONE;
}

ClipboardData QtClipboard::read() {
    return readMode(QClipboard::Clipboard);
}

QCoro::Task<std::optional<ClipboardData>> QtClipboard::readWithoutWaiting(Selection selection) {
    const bool primary = selection == Selection::primary;
    // Without a primary selection the result is empty contents, not nullopt.
    if (primary && !hasPrimary()) co_return ClipboardData();
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // What this process holds needs no other program.
    if (!x11 || !x11->display() ||
        (primary ? clipboard->ownsSelection() : clipboard->ownsClipboard()))
        co_return readMode(primary ? QClipboard::Selection : QClipboard::Clipboard);
    // Nobody holds it: the server says so at once, and no reader needs to start.
    if (!hasOwner(primary ? quint32(XCB_ATOM_PRIMARY) : m_clipboardAtom)) co_return ClipboardData();
    // Nothing made for the call itself lives across the wait: GCC 12 frees such temporaries
    // early.
    const QByteArray display = XDisplayString(x11->display());
    const QByteArray name = primary ? QByteArrayLiteral("PRIMARY") : QByteArrayLiteral("CLIPBOARD");
    std::optional<ClipboardData> held =
        co_await X11SelectionReader::read(display, name, readBudget);
    co_return held;
}

void QtClipboard::write(const ClipboardData& data) {
    writeMode(QClipboard::Clipboard, data);
}

bool QtClipboard::hasPrimary() const {
    return QGuiApplication::clipboard()->supportsSelection();
}

ClipboardData QtClipboard::readPrimary() {
    // Where there is no primary selection, reading gives empty contents and writePrimary does
    // nothing.
    if (!hasPrimary()) return {};
    return readMode(QClipboard::Selection);
}

void QtClipboard::writePrimary(const ClipboardData& data) {
    if (hasPrimary()) writeMode(QClipboard::Selection, data);
}

} // namespace nolvea

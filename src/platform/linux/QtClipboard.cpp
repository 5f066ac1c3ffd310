#include "platform/linux/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <memory>

// Xlib's own declaration; its header's macros (None, Unsorted) would break the Qt headers
// compiled after this file.
extern "C" unsigned long XInternAtom(_XDisplay* display, const char* name, int onlyIfExists);

namespace nolvea {

namespace {

// Targets of the selection protocol itself, which carry no contents.
bool isProtocolTarget(const QString& type) {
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
        if (isProtocolTarget(type) || out.contains(type)) continue;
        out.set(type, mime->data(type));
    }
    return out;
}

void writeMode(QClipboard::Mode mode, const ClipboardData& data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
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
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { ++m_changeCount; });
    connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this,
            [this] { ++m_primaryChangeCount; });
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (requests == Requests::uncounted || !x11 || !x11->display()) return;
    _XDisplay* display = x11->display();
    m_clipboardAtom = quint32(XInternAtom(display, "CLIPBOARD", 0));
    m_primaryAtom = quint32(XInternAtom(display, "PRIMARY", 0));
    m_targetsAtom = quint32(XInternAtom(display, "TARGETS", 0));
    if (xcb_connection_t* connection = x11->connection())
        m_resourceMask = xcb_get_setup(connection)->resource_id_mask;
    for (const char* name : {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                             "INSERT_SELECTION", "INSERT_PROPERTY", "CLIPBOARD_MANAGER"})
        m_protocolAtoms.insert(quint32(XInternAtom(display, name, 0)));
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
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    // Asking which types there are is no paste yet; asking for one is.
    const bool ours = request->selection == m_clipboardAtom || request->selection == m_primaryAtom;
    if (ours && !m_protocolAtoms.contains(request->target)) ++m_requests;
    if (request->selection == m_clipboardAtom && request->target == m_targetsAtom)
        ++m_typeRequests[request->requestor & ~m_resourceMask];
    return false;
}

std::optional<quint64> QtClipboard::focusTypeRequestCount() const {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!m_counting || m_resourceMask == 0 || !x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (!reply) return std::nullopt;
    const xcb_window_t focus = reply->focus;
    // No window (None, PointerRoot): nobody to hear from.
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return 0;
    return m_typeRequests.value(focus & ~m_resourceMask);
}

ClipboardData QtClipboard::read() {
    return readMode(QClipboard::Clipboard);
}

void QtClipboard::write(const ClipboardData& data) {
    writeMode(QClipboard::Clipboard, data);
}

bool QtClipboard::hasPrimary() const {
    return QGuiApplication::clipboard()->supportsSelection();
}

ClipboardData QtClipboard::readPrimary() {
    if (!hasPrimary()) return {};
    return readMode(QClipboard::Selection);
}

void QtClipboard::writePrimary(const ClipboardData& data) {
    if (hasPrimary()) writeMode(QClipboard::Selection, data);
}

} // namespace nolvea

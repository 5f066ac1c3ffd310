/*
 * Reads an X11 selection's whole contents as a ClipboardData within a time budget. read turns the
 * budget into a deadline and hands readNow to offThread; readNow opens a Session on a connection
 * of its own, asks the owner for its TARGETS, then converts each useful target in turn into a
 * property on the session's hidden window. All of Session's waits share that one deadline, so a
 * slow or silent owner ends the read as a whole. Nothing means the read failed; an empty
 * ClipboardData means no one owns the selection.
 */
#include "platform/linux/X11SelectionReader.h"

#include "support/OffThread.h"

#include <QSet>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace nolvea::X11SelectionReader {

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// xcb hands out replies and events allocated with malloc, which the caller frees; the deleter does
// that.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Targets of the selection protocol itself, which carry no contents.
bool isProtocolTarget(const QByteArray& name) {
    static const QSet<QByteArray> targets{"TARGETS",         "MULTIPLE",         "TIMESTAMP",
                                          "SAVE_TARGETS",    "DELETE",           "INSERT_SELECTION",
                                          "INSERT_PROPERTY", "CLIPBOARD_MANAGER"};
    return targets.contains(name);
}

// The older text types, which the owner converts from the same text.
bool isLegacyText(const QByteArray& name) {
    return name == "STRING" || name == "TEXT" || name == "COMPOUND_TEXT";
}

class Session {
public:
    // An empty name passes null, so xcb uses the DISPLAY environment variable; a failed connect
    // still gives a connection object, whose error open() checks.
    Session(const QByteArray& display, Deadline deadline)
        : m_connection(xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr),
                       &xcb_disconnect)
        , m_deadline(deadline) {}

    bool open(const QByteArray& selection) {
        if (xcb_connection_has_error(m_connection.get())) return false;
        xcb_connection_t* c = m_connection.get();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return false;
        // An input-only 1x1 window on the root is the requestor of each conversion and holds the
        // property the owner fills; PropertyNotify on it drives incremental transfers.
        m_window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        // NOLVEA_SELECTION names the property the owner writes into; the selection itself is
        // whatever name the caller passes.
        const QList<xcb_atom_t> atoms = intern({selection, "NOLVEA_SELECTION", "INCR", "TARGETS"});
        m_selection = atoms[0];
        m_property = atoms[1];
        m_incr = atoms[2];
        m_targets = atoms[3];
        // Any atom the server could not give fails the open.
        return std::ranges::none_of(atoms, [](xcb_atom_t a) { return a == XCB_ATOM_NONE; });
    }

    // Each request goes out before the first answer is waited for: one round trip for all.
    QList<xcb_atom_t> intern(const QList<QByteArray>& names) {
        xcb_connection_t* c = m_connection.get();
        QList<xcb_intern_atom_cookie_t> cookies;
        for (const QByteArray& name : names)
            cookies.append(xcb_intern_atom(c, 0, name.size(), name.constData()));
        QList<xcb_atom_t> out;
        for (xcb_intern_atom_cookie_t cookie : cookies) {
            const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                       &std::free);
            // A missing reply becomes NONE, keeping one entry per name in the same order.
            out.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        }
        return out;
    }

    // The atoms' names, empty where the server gave none; one round trip for all.
    QList<QByteArray> names(const QList<xcb_atom_t>& atoms) {
        xcb_connection_t* c = m_connection.get();
        QList<xcb_get_atom_name_cookie_t> cookies;
        for (xcb_atom_t atom : atoms)
            cookies.append(xcb_get_atom_name(c, atom));
        QList<QByteArray> out;
        for (xcb_get_atom_name_cookie_t cookie : cookies) {
            const Reply<xcb_get_atom_name_reply_t> reply(
                xcb_get_atom_name_reply(c, cookie, nullptr), &std::free);
            out.append(reply ? QByteArray(xcb_get_atom_name_name(reply.get()),
                                          xcb_get_atom_name_name_length(reply.get()))
                             : QByteArray());
        }
        return out;
    }

    // The selection converted to `target`; nothing when the owner refused or did not answer.
    std::optional<QByteArray> convert(xcb_atom_t target) {
        xcb_connection_t* c = m_connection.get();
        xcb_convert_selection(c, m_window, m_selection, target, m_property, XCB_CURRENT_TIME);
        // The flush sends the request, since next() only polls for events and sends nothing.
        xcb_flush(c);
        Reply<xcb_generic_event_t> notify = next(XCB_SELECTION_NOTIFY);
        if (!notify) return std::nullopt;
        // A NONE property in the notify is the owner's refusal.
        if (reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property ==
            XCB_ATOM_NONE)
            return std::nullopt;
        xcb_atom_t type = XCB_ATOM_NONE;
        auto value = take(&type);
        // An INCR type means the property held only a size announcement, and take() deleting it
        // asks the owner for the first piece.
        if (!value || type != m_incr) return value;
        // Large contents come in pieces, each announced by a new value of the property.
        QByteArray whole;
        for (;;) {
            if (!next(XCB_PROPERTY_NOTIFY)) return std::nullopt;
            auto piece = take(&type);
            if (!piece) return std::nullopt;
            // A zero-length piece ends the transfer: pieces of 4000, 4000 and 1200 bytes followed
            // by an empty one give 9200 bytes.
            if (piece->isEmpty()) return whole;
            whole += *piece;
        }
    }

    // The atoms the owner offers.
    QList<xcb_atom_t> targets() {
        QList<xcb_atom_t> out;
        const auto data = convert(m_targets);
        if (!data) return out;
        // The reply is a list of 32-bit atoms; a tail shorter than 4 bytes is ignored, so 18 bytes
        // give 4 atoms.
        for (qsizetype i = 0; i + 4 <= data->size(); i += 4)
            out.append(*reinterpret_cast<const xcb_atom_t*>(data->constData() + i));
        return out;
    }

    bool isEmpty() {
        xcb_connection_t* c = m_connection.get();
        const Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr),
            &std::free);
        // A missing reply counts as not empty, so the read goes on and fails later rather than
        // reporting an empty selection.
        return reply && reply->owner == XCB_NONE;
    }

private:
    // Reads and deletes the property, which asks an incremental sender for the next piece.
    std::optional<QByteArray> take(xcb_atom_t* type) {
        xcb_connection_t* c = m_connection.get();
        // delete=1 removes the property as it is read; a length of 0x1fffffff four-byte units asks
        // for the whole value at once.
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c,
                                   xcb_get_property(c, 1, m_window, m_property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
                                   nullptr),
            &std::free);
        xcb_flush(c);
        if (!reply) return std::nullopt;
        *type = reply->type;
        // An absent property gives an empty value of type NONE, which the INCR loop takes as its
        // end.
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // The next event of `kind` (a property's new value, for PropertyNotify) before the deadline.
    Reply<xcb_generic_event_t> next(uint8_t kind) {
        xcb_connection_t* c = m_connection.get();
        for (;;) {
            // Events already received are checked first; any others, such as stale notifies, are
            // dropped.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
                Reply<xcb_generic_event_t> event(raw, &std::free);
                // The top bit of response_type marks an event sent by another client, as a
                // selection owner sends SelectionNotify, so it is masked off.
                if ((event->response_type & 0x7f) != kind) continue;
                if (kind == XCB_PROPERTY_NOTIFY) {
                    const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(raw);
                    // Only new values of our property count; the Deleted notify that take() causes
                    // is skipped.
                    if (p->atom != m_property || p->state != XCB_PROPERTY_NEW_VALUE) continue;
                }
                return event;
            }
            if (xcb_connection_has_error(c)) break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                m_deadline - std::chrono::steady_clock::now());
            // Past the deadline, or with the connection broken, the wait ends with a null event;
            // otherwise poll sleeps at most the time left.
            if (left.count() <= 0) break;
            pollfd fd{.fd = xcb_get_file_descriptor(c), .events = POLLIN, .revents = 0};
            ::poll(&fd, 1, int(left.count()));
        }
        return {nullptr, &std::free};
    }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    Deadline m_deadline;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
};

std::optional<ClipboardData> readNow(const QByteArray& display, const QByteArray& selection,
                                     Deadline deadline) {
    Session session(display, deadline);
    if (!session.open(selection)) return std::nullopt;
    // No owner gives an empty ClipboardData, which is a success, unlike nothing.
    if (session.isEmpty()) return ClipboardData();
    const QList<xcb_atom_t> atoms = session.targets();
    // An owner that names no targets, or none before the deadline, fails the read.
    if (atoms.isEmpty()) return std::nullopt;
    const QList<QByteArray> names = session.names(atoms);
    QList<QPair<QByteArray, xcb_atom_t>> named;
    bool hasUtf8 = false;
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        const xcb_atom_t a = atoms[i];
        const QByteArray& n = names[i];
        hasUtf8 = hasUtf8 || n == "UTF8_STRING";
        // The text first, so that "text/plain" holds it rather than another type's copy.
        if (n == "UTF8_STRING")
            named.prepend({n, a});
        else
            named.append({n, a});
    }
    ClipboardData out;
    for (const auto& [n, a] : named) {
        // Skipped: unnamed atoms, protocol targets, and legacy text other than STRING when no
        // UTF8_STRING is offered; with UTF8_STRING, STRING and TEXT offered only UTF8_STRING is
        // read, and with STRING and TEXT only STRING.
        if (n.isEmpty() || isProtocolTarget(n) || (isLegacyText(n) && (hasUtf8 || n != "STRING")))
            continue;
        const bool text = n == "UTF8_STRING" || n == "STRING";
        const QString type = text ? QStringLiteral("text/plain") : QString::fromLatin1(n);
        // Atoms that map to the same type are read once; the first one wins.
        if (out.contains(type)) continue;
        auto data = session.convert(a);
        if (!data) {
            // A failed conversion past the deadline fails the whole read, since every later
            // conversion would time out too; before it, only that type is left out.
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            continue; // a type the owner offers but cannot give
        }
        // STRING is Latin-1, so it is re-encoded to UTF-8 to match text/plain taken from
        // UTF8_STRING.
        out.set(type, n == "STRING" ? QString::fromLatin1(*data).toUtf8() : *data);
    }
    return out;
}

} // namespace

QCoro::Task<std::optional<ClipboardData>> read(QByteArray displayName, QByteArray selection,
                                               std::chrono::milliseconds budget) {
    // The deadline is fixed here on the calling side, so time spent before the work starts counts
    // against the budget.
    const Deadline deadline = std::chrono::steady_clock::now() + budget;
    // The lambda holds its own copies of the names and the deadline, so it needs nothing of the
    // caller's wherever it runs.
    auto work = [displayName, selection, deadline] {
        return readNow(displayName, selection, deadline);
    };
    std::optional<ClipboardData> held = co_await offThread(std::move(work));
    co_return held;
}

} // namespace nolvea::X11SelectionReader

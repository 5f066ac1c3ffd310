/*
 * Finds windows by walking the whole window tree from the root, depth first through `subtree`, and
 * filtering each window on its `_NET_WM_PID`, its `_NET_WM_NAME` and whether it is viewable. Each
 * lookup queries the server again, so a window that has just appeared or vanished is seen on the
 * next call. The connection opens in the constructor and closes in the destructor, and every call
 * uses it. `click` sends fake pointer input through the XTest extension.
 */
#pragma once

// The test display seen from outside the program: its windows by process and title, the tray
// host's icons, and pointer clicks through XTest.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace nolvea::test {

// Reads and pokes the display on a connection of its own.
class X11Windows {
public:
    // `display`: the session's when null.
    explicit X11Windows(const char* display = nullptr)
        : m_display(XOpenDisplay(display)) {}
    // Closes the connection only when opening it succeeded.
    ~X11Windows() {
        if (m_display) XCloseDisplay(m_display);
    }
    Display* get() const { return m_display; }

    // The owner of screen 0's system tray selection, or None when no tray host holds it.
    Window trayManager() const {
        const Atom selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
        return XGetSelectionOwner(m_display, selection);
    }
    qint64 pidOf(Window w) const {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        qint64 pid = 0;
        // Asks for one 32-bit CARDINAL. Xlib hands back 32-bit items as longs, hence the unsigned
        // long read. The result stays 0 when the property is absent or of another type.
        if (XGetWindowProperty(m_display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data && count == 1)
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    QString nameOf(Window w) const {
        const Atom name = XInternAtom(m_display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        QString out;
        // The length is counted in 32-bit units, so at most 4096 bytes of title are read. For
        // 8-bit UTF8_STRING data, `count` is in bytes.
        if (XGetWindowProperty(m_display, w, name, 0, 1024, False, utf8, &type, &format, &count,
                               &after, &data) == Success &&
            data)
            out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        if (data) XFree(data);
        return out;
    }
    bool isViewable(Window w) const {
        XWindowAttributes a{};
        // IsViewable needs the window and all its ancestors to be mapped.
        return XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable;
    }
    QRect geometry(Window w) const {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(m_display, w, &a)) return {};
        Window child;
        int x = 0, y = 0;
        // Translating the window's own origin into root coordinates gives its place on screen,
        // even inside a frame window.
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    // Every window below `top`, depth first, `top` included.
    QList<Window> subtree(Window top) const {
        QList<Window> out{top};
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        // When the query fails, only `top` is kept and its children go unvisited.
        if (XQueryTree(m_display, top, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i)
                out << subtree(children[i]);
            if (children) XFree(children);
        }
        return out;
    }
    Window parentOf(Window w) const {
        Window root, parent = None, *children = nullptr;
        unsigned int count = 0;
        // Only the parent is wanted, so the children list is freed. The parent stays None if the
        // query fails.
        if (XQueryTree(m_display, w, &root, &parent, &children, &count) && children)
            XFree(children);
        return parent;
    }
    // The tray icon of `pid`: a window of that process that sits inside another one.
    Window embeddedIconOf(qint64 pid) const {
        const Window root = DefaultRootWindow(m_display);
        for (Window w : subtree(root))
            if (pidOf(w) == pid && parentOf(w) != root && isViewable(w)) return w;
        return None;
    }
    // The shown top-level window of `pid` titled `title`.
    Window windowOf(qint64 pid, const QString& title) const {
        // The title must match exactly, and the first match in depth-first order wins.
        for (Window w : subtree(DefaultRootWindow(m_display)))
            if (pidOf(w) == pid && nameOf(w) == title && isViewable(w)) return w;
        return None;
    }
    void click(const QPoint& at) {
        // Screen -1 means the current screen. A button 1 press and release follow, and XFlush
        // sends the buffered requests.
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

} // namespace nolvea::test

#include "platform/linux/X11PanelWindowing.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <utility>
#include <vector>

namespace nolvea {

namespace {

std::vector<XRectangle> toX(const QList<QRect>& rects) {
    std::vector<XRectangle> out;
    out.reserve(rects.size());
    for (const QRect& r : rects)
        if (!r.isEmpty())
            out.push_back({short(r.x()), short(r.y()), (unsigned short)(r.width()),
                           (unsigned short)(r.height())});
    return out;
}

// The window the window manager names active; None for none, or for a native Wayland window.
Window activeWindow(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = None;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        active = *reinterpret_cast<const Window*>(data);
    if (data) XFree(data);
    return active;
}

Atom compositorSelection(Display* display) {
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XInternAtom(display, name.constData(), False);
}

// A connection of its own that hears the compositor's selection change hands, so that the
// events never pass through Qt's.
class CompositorWatch final : public PanelWindowing::Watch {
public:
    CompositorWatch(Display* display, std::function<void(bool)> changed)
        : m_display(display)
        , m_changed(std::move(changed))
        , m_selection(compositorSelection(display))
        , m_notifier(ConnectionNumber(display), QSocketNotifier::Read) {
        int error = 0;
        XFixesQueryExtension(m_display, &m_eventBase, &error);
        XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display), m_selection,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
        // Read after asking for the events: a change in between is not lost.
        m_running = owned();
        XFlush(m_display);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { drain(); });
    }
    ~CompositorWatch() override {
        m_notifier.setEnabled(false);
        XCloseDisplay(m_display);
    }

private:
    bool owned() { return XGetSelectionOwner(m_display, m_selection) != None; }

    void drain() {
        bool heard = false;
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            heard = heard || event.type == m_eventBase + XFixesSelectionNotify;
        }
        if (!heard) return;
        const bool running = owned();
        if (running == m_running) return;
        m_running = running;
        m_changed(running);
    }

    Display* m_display;
    std::function<void(bool)> m_changed;
    Atom m_selection;
    QSocketNotifier m_notifier;
    int m_eventBase = 0;
    bool m_running = false;
};

} // namespace

X11PanelWindowing::X11PanelWindowing(bool onXWayland)
    : m_onXWayland(onXWayland) {
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_display = x11->display();
}

bool X11PanelWindowing::leavesPanelsUnmanaged() {
    if (m_unmanaged) return *m_unmanaged;
    m_unmanaged = false;
    if (!m_display || !m_onXWayland) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, DefaultRootWindow(m_display),
                           XInternAtom(m_display, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success)
        return false;
    const Atom above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
    bool keepsAbove = false;
    for (unsigned long i = 0; data && format == 32 && i < count; ++i)
        keepsAbove = keepsAbove || reinterpret_cast<const Atom*>(data)[i] == above;
    if (data) XFree(data);
    m_unmanaged = !keepsAbove;
    return *m_unmanaged;
}

void X11PanelWindowing::prepareFloatingPanel(WindowId window) {
    if (!m_display || !window) return;
    const Window w = Window(window);
    m_panels.insert(w);
    if (leavesPanelsUnmanaged()) {
        XSetWindowAttributes unmanaged{};
        unmanaged.override_redirect = True;
        XChangeWindowAttributes(m_display, w, CWOverrideRedirect, &unmanaged);
    }
    auto atom = [&](const char* name) { return XInternAtom(m_display, name, False); };
    // On every desktop.
    const unsigned long all = 0xFFFFFFFFul;
    XChangeProperty(m_display, w, atom("_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
    // Above the others, sticky, out of task bars and pagers; read by the window manager when
    // the window is mapped.
    const Atom states[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                           atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    XChangeProperty(m_display, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), 4);
    // Never given the keyboard by the window manager: we take it ourselves when allowed.
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = False;
    XSetWMHints(m_display, w, &hints);
    // Nor offered it: a window manager looking for a window to give the keyboard to once
    // another lets it go would take a panel above the others that says it takes the focus.
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(m_display, w, &protocols, &count)) {
        std::vector<Atom> kept;
        for (int i = 0; i < count; ++i)
            if (protocols[i] != atom("WM_TAKE_FOCUS")) kept.push_back(protocols[i]);
        if (int(kept.size()) != count) XSetWMProtocols(m_display, w, kept.data(), int(kept.size()));
        XFree(protocols);
    }
    XFlush(m_display);
}

void X11PanelWindowing::setInputRegion(WindowId window, const QList<QRect>& rects) {
    if (!m_display || !window) return;
    auto xr = toX(rects);
    XShapeCombineRectangles(m_display, Window(window), ShapeInput, 0, 0, xr.data(), int(xr.size()),
                            ShapeSet, Unsorted);
    XFlush(m_display);
}

void X11PanelWindowing::setShape(WindowId window, const std::optional<QList<QRect>>& rects) {
    if (!m_display || !window) return;
    if (!rects) {
        XShapeCombineMask(m_display, Window(window), ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        auto xr = toX(*rects);
        XShapeCombineRectangles(m_display, Window(window), ShapeBounding, 0, 0, xr.data(),
                                int(xr.size()), ShapeSet, Unsorted);
    }
    XFlush(m_display);
}

bool X11PanelWindowing::compositorRunning() {
    if (!m_display) return false;
    return XGetSelectionOwner(m_display, compositorSelection(m_display)) != None;
}

std::unique_ptr<PanelWindowing::Watch>
X11PanelWindowing::watchCompositor(std::function<void(bool running)> changed) {
    if (!m_display) return nullptr;
    Display* own = XOpenDisplay(DisplayString(m_display));
    int event = 0, error = 0;
    if (!own) return nullptr;
    if (!XFixesQueryExtension(own, &event, &error)) {
        XCloseDisplay(own);
        return nullptr;
    }
    return std::make_unique<CompositorWatch>(own, std::move(changed));
}

PanelWindowing::WindowId X11PanelWindowing::focusedWindow() {
    if (!m_display) return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == PointerRoot) return 0;
    return WindowId(focus);
}

bool X11PanelWindowing::focusWindow(WindowId window) {
    if (!m_display) return false;
    if (leavesPanelsUnmanaged()) {
        if (window && m_panels.contains(Window(window))) return grabFor(Window(window));
        // Given back: the compositor returns the keyboard once the beacon goes.
        const bool held = m_grabber != 0;
        releaseGrab();
        if (held) return true;
    }
    // A panel gives the keyboard back to the Wayland side (see the class comment).
    if (m_onXWayland && m_panels.contains(Window(focusedWindow())) &&
        !m_panels.contains(Window(window)) && !isClientWindow(window)) {
        handBackToWindowManager(window);
        return true;
    }
    if (!window) return false;
    XWindowAttributes attrs{};
    // Only a window that still exists and is viewable can take the keyboard.
    auto old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool ok =
        XGetWindowAttributes(m_display, Window(window), &attrs) && attrs.map_state == IsViewable;
    if (ok && m_onXWayland) askToActivate(Window(window));
    if (ok) XSetInputFocus(m_display, Window(window), RevertToParent, CurrentTime);
    XSync(m_display, False);
    XSetErrorHandler(old);
    return ok;
}

// The window manager gives XWayland the keyboard only for a window it made active, and a window
// that takes the focus itself may or may not be made active (KWin weighs how recently each was
// used, and refuses the window the keyboard goes back to for being older than the panel): asked
// as a pager asks, on the person's behalf, it always is.
void X11PanelWindowing::askToActivate(unsigned long window) {
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = Window(window);
    ask.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = 2; // from a pager
    ask.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ask);
}

bool X11PanelWindowing::isClientWindow(unsigned long window) {
    if (!window) return false;
    auto old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // Up to the window that is a child of the root: the one a window manager manages.
    Window w = Window(window);
    bool known = true;
    for (;;) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        known = XQueryTree(m_display, w, &root, &parent, &children, &count);
        if (children) XFree(children);
        if (!known || parent == root || parent == None) break;
        w = parent;
    }
    XWindowAttributes attrs{};
    const bool client = known && XGetWindowAttributes(m_display, w, &attrs) &&
                        attrs.map_state == IsViewable && !attrs.override_redirect &&
                        attrs.c_class == InputOutput;
    XSync(m_display, False);
    XSetErrorHandler(old);
    return client;
}

void X11PanelWindowing::handBackToWindowManager(unsigned long stand) {
    auto old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attrs{};
    const bool viewable = stand && XGetWindowAttributes(m_display, Window(stand), &attrs) &&
                          attrs.map_state == IsViewable;
    // First where it was (KWin's stand-in), which has the window manager deactivate the panel;
    // asked while the panel is still active, it would give it the keyboard again.
    if (viewable) XSetInputFocus(m_display, Window(stand), RevertToParent, CurrentTime);
    XSync(m_display, False);
    XSetErrorHandler(old);
    // The window manager takes its time, the more so on a loaded machine.
    m_handBackDeadline = QDeadlineTimer(10'000);
    if (viewable) {
        m_handBackFocus = stand;
    } else {
        // With none there (mutter), the window manager answers the focus put on the root window
        // at once by giving it to the window it finds for it.
        focusRoot();
        m_handBackFocus = DefaultRootWindow(m_display);
    }
    if (!m_handBack) {
        m_handBack = std::make_unique<QTimer>();
        m_handBack->setInterval(20);
        QObject::connect(m_handBack.get(), &QTimer::timeout, [this] { checkHandBack(); });
    }
    m_handBack->start();
}

void X11PanelWindowing::checkHandBack() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    const Window root = DefaultRootWindow(m_display);
    const bool panelActive = m_panels.contains(activeWindow(m_display));
    const bool expired = m_handBackDeadline.hasExpired();
    if (m_handBackFocus != root) {
        // Moved meanwhile, by a panel or the person: nothing left to do.
        if (focus != Window(m_handBackFocus)) return finishHandBack();
        if (panelActive && !expired) return;
        focusRoot();
        m_handBackFocus = root;
        if (expired) finishHandBack();
        return;
    }
    // On the root window until the window manager answers; it has once the focus is elsewhere
    // and no panel is named active (a panel given the keyboard meanwhile ends the wait too).
    const bool answered = focus != root && (!panelActive || m_panels.contains(focus));
    if (answered || expired) finishHandBack();
}

void X11PanelWindowing::finishHandBack() {
    m_handBack->stop();
    m_handBackFocus = 0;
    for (const auto& done : std::exchange(m_keyboardBack, {}))
        done();
}

void X11PanelWindowing::whenKeyboardBack(std::function<void()> done) {
    if (!m_handBack || !m_handBack->isActive()) return done();
    m_keyboardBack.push_back(std::move(done));
}

void X11PanelWindowing::focusRoot() {
    XSetInputFocus(m_display, DefaultRootWindow(m_display), RevertToParent, CurrentTime);
    XFlush(m_display);
}

bool X11PanelWindowing::grabFor(unsigned long panel) {
    if (m_grabber == panel) return true;
    if (!m_beacon) {
        // Transparent, so that nothing shows, and with no window type, which is what the
        // compositor gives the keyboard to as it appears; it takes no clicks.
        XVisualInfo visual{};
        if (!XMatchVisualInfo(m_display, DefaultScreen(m_display), 32, TrueColor, &visual))
            return false;
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        attrs.colormap =
            XCreateColormap(m_display, DefaultRootWindow(m_display), visual.visual, AllocNone);
        attrs.background_pixel = 0;
        attrs.border_pixel = 0;
        m_beacon = XCreateWindow(
            m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 32, InputOutput, visual.visual,
            CWOverrideRedirect | CWColormap | CWBackPixel | CWBorderPixel, &attrs);
        XShapeCombineRectangles(m_display, m_beacon, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                Unsorted);
    }
    XWindowAttributes attrs{};
    auto old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bool ok =
        XGetWindowAttributes(m_display, Window(panel), &attrs) && attrs.map_state == IsViewable;
    if (ok) {
        releaseGrab();
        XMapRaised(m_display, m_beacon);
        ok = XGrabKeyboard(m_display, Window(panel), False, GrabModeAsync, GrabModeAsync,
                           CurrentTime) == GrabSuccess;
        if (ok)
            m_grabber = panel;
        else
            XUnmapWindow(m_display, m_beacon);
    }
    XSync(m_display, False);
    XSetErrorHandler(old);
    return ok;
}

void X11PanelWindowing::releaseGrab() {
    if (!m_grabber) return;
    m_grabber = 0;
    XUngrabKeyboard(m_display, CurrentTime);
    XUnmapWindow(m_display, m_beacon);
    XFlush(m_display);
}

bool X11PanelWindowing::hasFocusWithin(WindowId window) {
    if (!m_display || !window) return false;
    // The grab gives a panel the keys whatever X11's focus says.
    if (m_grabber) return Window(window) == m_grabber;
    Window w = Window(focusedWindow());
    while (w && w != None) {
        if (w == Window(window)) return true;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

} // namespace nolvea

#pragma once

#include "platform/PanelWindowing.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <memory>
#include <optional>
#include <set>
#include <vector>

typedef struct _XDisplay Display;

namespace nolvea {

// The panels' window-system side on X11: EWMH states for the desktops and stacking, XShape
// for the input region and, without a compositor, the visible shape; focus moved with
// XSetInputFocus, since the panels keep the "no input" hint and never ask the window manager
// to activate them.
//
// On XWayland, a window manager that cannot keep a window above the others (it announces no
// `_NET_WM_STATE_ABOVE`, as wlroots' does) would also place the panels itself and give them the
// keyboard as they show: there they are left out of its hands (override-redirect), so that they
// stay where they are put, above the other windows, and take the keyboard only when asked.
// Such a window manager gives XWayland the keyboard only for a window that wants it as it
// appears, and puts back the focus of any X11 window it did not give it: a panel that takes the
// keyboard maps a one-pixel transparent window of ours, which brings the keyboard to XWayland,
// and grabs the keyboard, as X11 menus do, until it gives it back; the window then goes and the
// compositor returns the keyboard to the window that had it.
//
// Under a window manager that does keep windows above (KWin, mutter), a panel is managed, and
// takes the keyboard with XSetInputFocus after asking the window manager to activate it, as a
// pager does: only an active window brings XWayland the keyboard. An X11 window given the
// keyboard back is asked for in the same way.
// When a native Wayland window had the keyboard, X11's focus was on the window manager's own
// stand-in (KWin) or None (mutter): focus put back there leaves no window active. So the keyboard
// goes back through the window manager: once it no longer names a panel active, the focus goes to
// the root window, which it answers by activating the window it finds for the keyboard, the most
// recent one; the panels never offer to take the focus, so it is never one of them. The keyboard
// has arrived once the window manager has moved the focus off the root window and names no panel
// active.
class X11PanelWindowing final : public PanelWindowing {
public:
    // Uses the application's own X connection; without one, nothing works and nothing fails.
    // `onXWayland`: the display is XWayland's, in a Wayland session.
    explicit X11PanelWindowing(bool onXWayland = false);

    void prepareFloatingPanel(WindowId window) override;
    void setInputRegion(WindowId window, const QList<QRect>& rects) override;
    void setShape(WindowId window, const std::optional<QList<QRect>>& rects) override;
    bool compositorRunning() override;
    std::unique_ptr<Watch> watchCompositor(std::function<void(bool running)> changed) override;
    WindowId focusedWindow() override;
    bool focusWindow(WindowId window) override;
    void whenKeyboardBack(std::function<void()> done) override;
    bool hasFocusWithin(WindowId window) override;
    // Where the panels are left unmanaged: wlroots' desktops, whose XWayland passes no input
    // region or shape on to them.
    bool takesClicksOverWholeWindow() override { return leavesPanelsUnmanaged(); }

    bool isAvailable() const { return m_display != nullptr; }
    // Whether the panels are kept out of the window manager's hands.
    bool leavesPanelsUnmanaged();

private:
    bool grabFor(unsigned long panel);
    void releaseGrab();
    // Whether `window` is (inside) a window of an X11 client, as opposed to None or a window of
    // the window manager's own that stands for "no X11 window".
    bool isClientWindow(unsigned long window);
    void askToActivate(unsigned long window);
    void handBackToWindowManager(unsigned long stand);
    void checkHandBack();
    void finishHandBack();
    void focusRoot();

    Display* m_display = nullptr;
    bool m_onXWayland = false;
    std::optional<bool> m_unmanaged; // decided on the first panel
    std::set<unsigned long> m_panels;
    unsigned long m_beacon = 0;  // the window that brings XWayland the keyboard
    unsigned long m_grabber = 0; // the panel that holds the keyboard grab
    // While the keyboard goes back through the window manager: the focus put in its place (the
    // root window once the window manager is asked for the window to give it to), and who waits
    // for it to arrive.
    std::unique_ptr<QTimer> m_handBack;
    unsigned long m_handBackFocus = 0;
    QDeadlineTimer m_handBackDeadline;
    std::vector<std::function<void()>> m_keyboardBack;
};

} // namespace nolvea

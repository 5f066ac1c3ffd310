#pragma once

#include <QList>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace nolvea {

// What the floating overlay panels need of the window system beyond ordinary windows: to
// float on every desktop, to take input only where they draw, and to take and give back the
// keyboard without activating the application. Windows are named by their native ids.
class PanelWindowing {
public:
    using WindowId = quintptr;

    // Watching lasts as long as this lives.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~PanelWindowing() = default;

    // Marks a window, before it is first shown, as a panel above the others on every
    // desktop, left out of task bars, pagers and window cycling.
    virtual void prepareFloatingPanel(WindowId window) = 0;
    // The part of the window that takes pointer input; empty lets every click through.
    virtual void setInputRegion(WindowId window, const QList<QRect>& rects) = 0;
    // The visible shape of the window; none shows all of it.
    virtual void setShape(WindowId window, const std::optional<QList<QRect>>& rects) = 0;
    // Whether a compositor draws translucent windows over what lies below.
    virtual bool compositorRunning() = 0;
    // Calls `changed` on the main thread with `compositorRunning()` each time a compositor
    // starts or ends, until the watch is dropped; null when nothing can be watched.
    [[nodiscard]] virtual std::unique_ptr<Watch>
    watchCompositor(std::function<void(bool running)> changed) = 0;
    // The window that now has the keyboard (0 when none).
    virtual WindowId focusedWindow() = 0;
    // Gives the keyboard to `window`; false when the window system refused. A panel that has
    // the keyboard gives it back with the window that had it before, 0 when none did.
    virtual bool focusWindow(WindowId window) = 0;
    // Calls `done` once the keyboard a panel gave back with `focusWindow` has reached the window
    // that gets it: at once where it gets there at once; where a window manager hands it on a
    // moment later, from the main thread's event loop once it has, or after a bounded wait for
    // one that never does.
    virtual void whenKeyboardBack(std::function<void()> done) { done(); }
    // Whether `window` or one of its children has the keyboard.
    virtual bool hasFocusWithin(WindowId window) = 0;
    // Whether every click on a window reaches it, whatever its input region or shape say (as
    // wlroots' desktops handle XWayland's windows): a panel then keeps its window to what it
    // draws.
    virtual bool takesClicksOverWholeWindow() { return false; }
};

} // namespace nolvea

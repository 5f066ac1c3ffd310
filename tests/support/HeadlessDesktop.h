#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace nolvea::test {

// A Wayland desktop of the test's own, headless, with XWayland: what its programs are given,
// and the person's keyboard on it.
class HeadlessDesktop {
public:
    virtual ~HeadlessDesktop() = default;

    // Whether the compositor came up with a keyboard to type on; `failure()` says why not.
    virtual bool isReady() const = 0;
    virtual QString failure() const = 0;
    // What a program of the session sees: WAYLAND_DISPLAY, DISPLAY and the session's type.
    virtual QProcessEnvironment environment() const = 0;
    // Presses and releases a key of the person's keyboard (its evdev code, as KEY_ESC is 1),
    // with Ctrl held around it when `ctrl`.
    virtual bool key(quint32 code, bool ctrl = false) = 0;
};

} // namespace nolvea::test

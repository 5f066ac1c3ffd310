#pragma once

#include "platform/DesktopError.h"

#include <QByteArray>
#include <QScopeGuard>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

struct _XDisplay;

namespace nolvea {

// One connection to the X11 server, closed when dropped. A connection serves one thread.
class X11Display {
public:
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Connects to `name` (the session's DISPLAY when empty). Without any display name at all
    // (a Wayland session) this says once per process, in the log, that X11 is needed.
    static std::variant<std::unique_ptr<X11Display>, DesktopError>
    open(const QByteArray& name = {});

    _XDisplay* get() const { return m_display; }
    // Whether the connection broke (the server went away); nothing more can be done on it.
    bool isBroken() const { return m_broken; }
    void markBroken() { m_broken = true; }
    // While the returned guard lives, extensions are being set up on this connection (looked
    // up, events chosen): should the server go meanwhile, the process ends, as Xlib's default
    // would end it. See the handler of broken connections for why.
    [[nodiscard]] auto settingUpExtensions() {
        ++m_extensionSetups;
        return qScopeGuard([this] { --m_extensionSetups; });
    }
    bool isSettingUpExtensions() const { return m_extensionSetups > 0; }
    // The XInput extension's opcode where the server offers XInput 2.`minor` or later.
    std::optional<int> xinput2Opcode(int minor);
    // Whether the session has an X11 display to connect to.
    static bool sessionHasX11();

private:
    explicit X11Display(_XDisplay* display)
        : m_display(display) {}
    _XDisplay* m_display;
    std::atomic_bool m_broken{false};
    std::atomic_int m_extensionSetups{0};
};

} // namespace nolvea

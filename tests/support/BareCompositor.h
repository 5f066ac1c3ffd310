#pragma once

#include <QString>

#include <memory>
#include <thread>

struct wl_display;

namespace nolvea::test {

// A Wayland compositor of the test's own that offers a seat and nothing else: no virtual
// keyboard, no clipboard control, as GNOME's and KDE Plasma's offer none to programs. It runs
// on a thread of its own until the object ends.
class BareCompositor {
public:
    BareCompositor();
    ~BareCompositor();

    bool isReady() const { return !m_socket.isEmpty(); }
    // Its socket, a full path as WAYLAND_DISPLAY takes it.
    QString socket() const { return m_socket; }

private:
    wl_display* m_display = nullptr;
    std::thread m_thread;
    QString m_folder;
    QString m_socket;
};

} // namespace nolvea::test

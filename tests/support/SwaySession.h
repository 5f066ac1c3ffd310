#pragma once

#include "support/HeadlessDesktop.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nolvea::test {

// A headless sway compositor with XWayland, for the tests of a Wayland session: a runtime
// folder and a configuration of its own, a 1920 × 1080 screen drawn in memory, and for input
// devices a keyboard and a pointer of the test's own, standing for the person's (a seat without
// a keyboard tells programs it has none, and they listen to none). sway refuses to run as root, so
// a root test process starts it in a user namespace of its own, as an ordinary user whose files are
// root's outside. It ends with the object, and its XWayland with it.
class SwaySession : public HeadlessDesktop {
public:
    class Devices;

    SwaySession();
    ~SwaySession() override;

    // Whether the compositor came up; `failure()` says why not.
    bool isReady() const override { return !m_wayland.isEmpty(); }
    QString failure() const override { return m_failure; }

    // The compositor's socket, a full path as WAYLAND_DISPLAY takes it.
    QString waylandDisplay() const { return m_wayland; }
    // XWayland's display (":N"), started on its first client.
    QString x11Display() const { return m_x11; }
    // The compositor's IPC socket, as SWAYSOCK names it.
    QString ipcSocket() const { return m_socket; }
    // What a program of the session sees: WAYLAND_DISPLAY, DISPLAY and the session's type.
    QProcessEnvironment environment() const override;

    // The compositor's answer to an IPC request (`swaymsg -t get_tree` and so on).
    QJsonObject tree();
    // Runs a sway command; whether it was taken.
    bool command(const QString& command);
    // Every window of the tree (its `app_id` or X11 class under "app", "shell", "pid",
    // "focused", "name", "rect"), depth first; floating ones included.
    QJsonArray windows();
    // The window of process `pid`; an empty object when it has none.
    QJsonObject windowOf(qint64 pid);
    // Clicks the left button of the person's pointer at `at`, in screen pixels.
    bool click(const QPoint& at);
    // Presses and releases a key of the person's keyboard (its evdev code, as KEY_ESC is 1),
    // with Ctrl held around it when `ctrl`.
    bool key(quint32 code, bool ctrl = false) override;
    // Presses (`down`) or releases one key of the person's keyboard, to hold it in between.
    bool keyState(quint32 code, bool down);

private:
    QByteArray ipc(const QStringList& arguments);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_sway;
    QString m_wayland;
    QString m_x11;
    QString m_socket;
    QString m_failure;
    std::unique_ptr<Devices> m_devices;
};

} // namespace nolvea::test

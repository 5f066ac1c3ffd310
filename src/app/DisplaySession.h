#pragma once

#include <QByteArray>
#include <QString>

namespace nolvea {

// Whether the application can open its windows in this session, decided before Qt tries (Qt
// aborts the process when it finds no display). Under Wayland the windows and overlays stand on
// XWayland, where they keep their places, stay above the others and let clicks through, even
// where QT_QPA_PLATFORM asks every Qt program for native Wayland windows; a platform without a
// screen (offscreen) chosen on purpose is kept.
class DisplaySession {
public:
    struct Environment {
        QString display;        // DISPLAY
        QString waylandDisplay; // WAYLAND_DISPLAY
        QString sessionType;    // XDG_SESSION_TYPE
        QString qpaPlatform;    // QT_QPA_PLATFORM, as the person set it
        bool x11Reachable = false;
        bool waylandPluginInstalled = false;
    };
    struct Verdict {
        bool canStart = false;
        QString message;     // why not, or a notice; empty otherwise
        QByteArray platform; // the Qt platform to ask for; empty leaves Qt's choice
    };

    static Verdict judge(const Environment& env);
    // This process's environment; reaching the X server only when one is named.
    static Environment current();

    static QString noDisplayMessage();
    static QString unreachableMessage(const QString& display);
    static QString noXWaylandMessage();

    DisplaySession() = delete;
};

} // namespace nolvea

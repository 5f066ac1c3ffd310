#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace nolvea::test {

class KwinSession;

// KDE Plasma's desktop portal on a headless KWin, as a Plasma session runs it: the portal's
// front (xdg-desktop-portal) and KDE's back end (xdg-desktop-portal-kde) on the session's bus,
// the back end a Wayland program of the session. Both end with the object.
class KdePortal {
public:
    // What this machine lacks to run it (a Debian package), or nothing.
    static QString missing();

    // `session` outlives this. `onXWayland`: the back end as an X11 program, as it runs where
    // Qt 5 has no Wayland plugin.
    explicit KdePortal(KwinSession& session, bool onXWayland = false);
    ~KdePortal();
    KdePortal(const KdePortal&) = delete;
    KdePortal& operator=(const KdePortal&) = delete;

    // Whether the portal offers remote desktop; `failure()` says why not.
    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    // What the back end logged.
    QString backEndLog() const;

private:
    bool start(QProcess& process, const QString& program, const QStringList& arguments,
               const QString& log, bool onXWayland = false);

    KwinSession& m_session;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_backEnd;
    std::unique_ptr<QProcess> m_front;
    QString m_failure;
};

} // namespace nolvea::test

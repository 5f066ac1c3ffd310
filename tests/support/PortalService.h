#pragma once

#include "platform/linux/wayland/PortalShortcut.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace nolvea::test {

// A desktop portal of the test's own: `org.freedesktop.portal.Desktop` on a bus, offering the
// global shortcuts (version 1) and remote desktop (version 2) interfaces as the desktop's portal
// does: each call answers with a request object, whose `Response` follows. The desktops' own
// portals (KDE Plasma's, GNOME's) need their whole desktop running, and a person to answer
// their dialogs; this one answers as a test tells it to, and records what it was asked.
class PortalService final : public QObject {
    Q_OBJECT

public:
    // What the dialog behind a request answers.
    enum class Answer {
        allow,
        refuse, // the person says no
        never,  // the dialog stays open
    };

    // `shortcuts` / `remoteDesktop`: whether each interface is offered.
    PortalService(QDBusConnection bus, bool shortcuts = true, bool remoteDesktop = true);
    ~PortalService() override;

    // Takes the portal's name on the bus, or gives it up (the portal goes away).
    bool claim();
    void leave();

    Answer answer = Answer::allow;
    // The trigger the desktop reports it bound, for every shortcut.
    QString boundTrigger = QStringLiteral("Menu");
    // Says yes to a binding but lists no shortcut in its answer, binding nothing.
    bool bindsNothing = false;

    // Key events refused on each remote desktop session after its Start was answered, as by a
    // desktop whose session takes keys only a moment later.
    int keysRefusedAfterStart = 0;

    // Runs when a dialog is shown, before it answers.
    std::function<void()> onDialog;

    // What it was asked.
    int dialogs = 0; // dialogs shown: binding shortcuts, starting remote desktop without a token
    QList<PortalShortcuts> bindings;
    QList<QPair<int, uint>> keysyms; // NotifyKeyboardKeysym, in order
    QStringList restoreTokensGiven;  // in SelectDevices, in order ("" when none)

    // Signals of the global shortcuts session (the last one bound).
    void activate(const QString& id);
    void deactivate(const QString& id);
    // Ends every session of the remote desktop interface, as a person revoking it would.
    void closeRemoteSessions();
    bool hasShortcutsSession() const { return !m_shortcutsSession.isEmpty(); }

    // The methods (called by the adaptors).
    QDBusObjectPath createSession(const QString& interface, const QVariantMap& options,
                                  const QDBusMessage& message);
    QDBusObjectPath bindShortcuts(const QDBusObjectPath& session, const PortalShortcuts& shortcuts,
                                  const QDBusMessage& message, const QVariantMap& options);
    QDBusObjectPath selectDevices(const QDBusObjectPath& session, const QVariantMap& options,
                                  const QDBusMessage& message);
    QDBusObjectPath start(const QDBusObjectPath& session, const QVariantMap& options,
                          const QDBusMessage& message);
    bool notifyKeysym(const QDBusObjectPath& session, int keysym, uint state);
    // Answers the call with an error.
    void refuse(const QDBusMessage& message);

private:
    QDBusObjectPath requestPath(const QDBusMessage& message, const QVariantMap& options) const;
    // The request's path, and its answer sent once the call has been answered.
    QDBusObjectPath respond(const QDBusMessage& message, const QVariantMap& options, uint code,
                            QVariantMap results);

    QDBusConnection m_bus;
    bool m_shortcuts;
    bool m_remoteDesktop;
    QString m_shortcutsSession;
    QSet<QString> m_remoteSessions;      // made
    QSet<QString> m_startedSessions;     // allowed to send keys
    QHash<QString, int> m_notYetStarted; // key events still to refuse, by session
    QSet<QString> m_validTokens;
    QHash<QString, QString> m_sessionToken; // token given in SelectDevices, by session
    int m_issued = 0;
};

// The two interfaces on the portal's object; each hands its calls to the service.
class ShortcutsAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    ShortcutsAdaptor(QObject* object, PortalService* service)
        : QDBusAbstractAdaptor(object)
        , m_service(service) {}
    uint version() const { return 1; }

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message) {
        return m_service->createSession(QStringLiteral("shortcuts"), options, message);
    }
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const nolvea::PortalShortcuts& shortcuts, const QString&,
                                  const QVariantMap& options, const QDBusMessage& message) {
        return m_service->bindShortcuts(session, shortcuts, message, options);
    }

Q_SIGNALS:
    void Activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                   const QVariantMap& options);
    void Deactivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    PortalService* m_service;
};

class RemoteDesktopAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)

public:
    RemoteDesktopAdaptor(QObject* object, PortalService* service)
        : QDBusAbstractAdaptor(object)
        , m_service(service) {}
    uint version() const { return 2; }
    uint availableDeviceTypes() const { return 3; } // keyboard and pointer

public Q_SLOTS:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message) {
        return m_service->createSession(QStringLiteral("remote"), options, message);
    }
    QDBusObjectPath SelectDevices(const QDBusObjectPath& session, const QVariantMap& options,
                                  const QDBusMessage& message) {
        return m_service->selectDevices(session, options, message);
    }
    QDBusObjectPath Start(const QDBusObjectPath& session, const QString&,
                          const QVariantMap& options, const QDBusMessage& message);
    void NotifyKeyboardKeysym(const QDBusObjectPath& session, const QVariantMap&, int keysym,
                              uint state, const QDBusMessage& message);

private:
    PortalService* m_service;
};

} // namespace nolvea::test

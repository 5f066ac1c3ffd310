#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>

class QDBusServiceWatcher;

namespace nolvea {

// The desktop's global shortcuts portal (`org.freedesktop.portal.GlobalShortcuts`: KDE Plasma,
// GNOME, Hyprland): one session in which our shortcuts are bound, the key of each proposed
// and the person's choice left to the desktop's dialog. A shortcut's `Activated` is its key
// going down, `Deactivated` its key coming up. A portal that leaves the bus lets go of the
// keys held then, and the shortcuts are bound again when it comes back. Main thread.
class GlobalShortcutsPortal final : public QObject {
    Q_OBJECT

public:
    enum class State {
        idle,     // not started
        checking, // asking whether the portal offers the interface
        absent,   // it does not: no portal, or one without global shortcuts
        binding,  // the session is being made, or the portal's dialog waits for the person
        bound,
        refused, // the person turned the shortcuts down
        unbound, // the portal said yes but bound neither key (as Plasma 5.27's may)
        failed,  // the portal failed, closed the session or left the bus
    };
    struct Shortcut {
        QString id;
        QString description;      // shown in the desktop's dialog and settings
        QString preferredTrigger; // such as "Menu" or "CTRL+Menu"
    };

    explicit GlobalShortcutsPortal(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);
    ~GlobalShortcutsPortal() override;

    // Binds `shortcuts`; once only, later calls do nothing.
    void start(QList<Shortcut> shortcuts);

    State state() const { return m_state; }
    // The desktop's description of the key bound to shortcut `id`; empty when none.
    QString trigger(const QString& id) const { return m_triggers.value(id); }

Q_SIGNALS:
    void activated(const QString& id);
    void deactivated(const QString& id);
    void stateChanged();

private Q_SLOTS:
    void onActivated(const QDBusMessage& message);
    void onDeactivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    QCoro::Task<> bind(quint64 attempt);
    void setState(State state);
    // Forgets the session; keys held in it come up.
    void dropSession();
    // Keeps the keys the answer reports; false unless every shortcut asked for is among them.
    bool readTriggers(const QVariant& shortcuts);
    bool fromOurSession(const QDBusMessage& message) const;

    QDBusConnection m_bus;
    QList<Shortcut> m_shortcuts;
    bool m_started = false;
    State m_state = State::idle;
    quint64 m_attempt = 0; // a later attempt makes the answers of earlier ones stale
    QString m_session;
    QHash<QString, QString> m_triggers;
    QSet<QString> m_held;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
};

} // namespace nolvea

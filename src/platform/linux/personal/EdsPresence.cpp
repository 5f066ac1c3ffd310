/*
 * Asks the session bus daemon itself, with plain D-Bus calls, whether a desktop service is
 * present. NameHasOwner tells whether a name is owned now, and ListActivatableNames tells whether
 * the bus could start it. Any error reply, or a reply without arguments, counts as no.
 */
#include "platform/linux/personal/EdsPresence.h"

#include "platform/linux/personal/DBusCall.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>

namespace nolvea::EdsPresence {

namespace {

QDBusMessage toTheBus(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

QCoro::Task<bool> hasOwner(QString name) {
    QDBusMessage call = toTheBus(QStringLiteral("NameHasOwner"));
    call << name;
    const QDBusMessage answer = co_await DBusCall::reply(QDBusConnection::sessionBus(), call);
    co_return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
        answer.arguments().first().toBool();
}

} // namespace

QCoro::Task<bool> storeOnBus() {
    const QString registry = QString::fromLatin1(kRegistry);
    // A registry that is already running settles the question at once. Otherwise the registry
    // still counts when the bus lists it as activatable, so a store that is installed but not
    // started is found.
    if (co_await hasOwner(registry)) co_return true;
    const QDBusMessage answer = co_await DBusCall::reply(
        QDBusConnection::sessionBus(), toTheBus(QStringLiteral("ListActivatableNames")));
    co_return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
        answer.arguments().first().toStringList().contains(registry);
}

QCoro::Task<bool> alarmNotifierRuns() {
    return hasOwner(QStringLiteral("org.gnome.Evolution-alarm-notify"));
}

} // namespace nolvea::EdsPresence

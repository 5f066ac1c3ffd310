#include "platform/linux/personal/FreedesktopNotifications.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/DBusCall.h"

#include <QVariantMap>

namespace nolvea {

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

QCoro::Task<void> FreedesktopNotifications::show(QString title, QString body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("category"), QStringLiteral("x-nolvea.reminder")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // Application, no notification to replace, the icon of the icon theme's appointments,
    // the texts, no actions, and no time-out: it stays until dismissed.
    call << QStringLiteral("Nolvea") << uint(0) << QStringLiteral("appointment-soon") << title
         << body << QStringList() << hints << int(0);
    const QDBusMessage answer = co_await DBusCall::reply(m_bus, call);
    if (answer.type() == QDBusMessage::ErrorMessage)
        throw PersonalDataError(PersonalDataError::Kind::noNotificationService,
                                answer.errorMessage());
}

} // namespace nolvea

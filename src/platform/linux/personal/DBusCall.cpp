#include "platform/linux/personal/DBusCall.h"

#include "support/Promise.h"

#include <QDBusPendingCallWatcher>

namespace nolvea::DBusCall {

QCoro::Task<QDBusMessage> reply(QDBusConnection bus, QDBusMessage call, int timeoutMs) {
    Promise<QDBusMessage> answered;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, answered]() mutable {
                         watcher->deleteLater();
                         answered.resolve(watcher->reply());
                     });
    co_return co_await answered;
}

} // namespace nolvea::DBusCall

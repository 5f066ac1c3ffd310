#include "platform/linux/personal/DBusCall.h"

#include "support/Promise.h"

#include <QDBusPendingCallWatcher>

namespace nolvea::DBusCall {

QCoro::Task<QDBusMessage> reply(QDBusConnection bus, QDBusMessage call, int timeoutMs) {
    const QDBusPendingCall pending = bus.asyncCall(call, timeoutMs);
    // Without a bus the call is over before it began: its watcher would never say so.
    if (pending.isFinished()) co_return pending.reply();
    Promise<QDBusMessage> answered;
    auto* watcher = new QDBusPendingCallWatcher(pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, answered]() mutable {
                         watcher->deleteLater();
                         answered.resolve(watcher->reply());
                     });
    co_return co_await answered;
}

} // namespace nolvea::DBusCall

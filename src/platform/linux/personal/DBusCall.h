#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <qcoro/qcorotask.h>

// One method call on a D-Bus bus, awaited without holding up the caller's thread.
namespace nolvea::DBusCall {

// The reply, or the error message the bus or the peer answered with (`type()` tells).
QCoro::Task<QDBusMessage> reply(QDBusConnection bus, QDBusMessage call, int timeoutMs = -1);

} // namespace nolvea::DBusCall

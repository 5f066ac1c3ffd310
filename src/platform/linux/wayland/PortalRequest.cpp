/*
 * Carries out one asynchronous portal request from start to finish. The watch listens on the
 * request path it predicts before the call is sent, so a fast `Response` is not missed. The same
 * watch is settled by whichever comes first: the response, the portal leaving the bus, the
 * patience running out, or an error reply to the call itself. `version` reads a property and never
 * waits for a dialog.
 */
#include "platform/linux/wayland/PortalRequest.h"

#include "platform/linux/wayland/PortalResponseWatch.h"
#include "support/Clock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QRandomGenerator>
#include <qcoro/qcorodbuspendingcall.h>

#include <QScopedPointer>

namespace nolvea {

namespace {

const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// How long the portal may take to accept a call (not to answer it: that is the patience).
constexpr int kAcceptTimeout = 25'000;

// Errors meaning that no one on the bus offers the service, interface, method or object are
// reported as `noPortal`; every other error is reported as `failed`.
PortalResponse::Kind kindOf(const QDBusMessage& error) {
    const QString name = error.errorName();
    for (const char* missing :
         {"ServiceUnknown", "UnknownInterface", "UnknownMethod", "UnknownObject", "NameHasNoOwner"})
        if (name == QLatin1String("org.freedesktop.DBus.Error.") + QLatin1String(missing))
            return PortalResponse::Kind::noPortal;
    return PortalResponse::Kind::failed;
}

} // namespace

PortalResponseWatch::PortalResponseWatch(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

PortalResponseWatch::~PortalResponseWatch() {
    stopListening();
}

void PortalResponseWatch::listen(const QString& requestPath) {
    // Listening again on the same path changes nothing. A different path replaces the old
    // subscription.
    if (requestPath == m_path) return;
    stopListening();
    m_path = requestPath;
    m_bus.connect(PortalRequest::service, m_path, kRequestInterface, QStringLiteral("Response"),
                  this, SLOT(onResponse(QDBusMessage)));
}

void PortalResponseWatch::stopListening() {
    if (m_path.isEmpty()) return;
    m_bus.disconnect(PortalRequest::service, m_path, kRequestInterface, QStringLiteral("Response"),
                     this, SLOT(onResponse(QDBusMessage)));
    m_path.clear();
}

// The watch stops listening before resolving, so a late `Response` cannot reach `onResponse`
// again.
void PortalResponseWatch::settle(PortalResponse response) {
    stopListening();
    answer.resolve(std::move(response));
}

void PortalResponseWatch::close() {
    // There is nothing to close until a path is known.
    if (m_path.isEmpty()) return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, m_path,
                                                   kRequestInterface, QStringLiteral("Close")));
}

void PortalResponseWatch::onResponse(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // A response without both its code and its results map counts as failed.
    if (args.size() < 2) return settle({PortalResponse::Kind::failed, {}});
    const uint code = args.at(0).toUInt();
    QVariantMap results;
    // The results may still be marshalled, or may already be a map.
    if (args.at(1).canConvert<QDBusArgument>())
        args.at(1).value<QDBusArgument>() >> results;
    else
        results = args.at(1).toMap();
    // 0: done, 1: the person cancelled, 2: ended some other way.
    const PortalResponse::Kind kind = code == 0   ? PortalResponse::Kind::granted
                                      : code == 1 ? PortalResponse::Kind::cancelled
                                                  : PortalResponse::Kind::ended;
    settle({kind, results});
}

namespace PortalRequest {

QString newToken() {
    // Each call increments the counter and adds a random 32-bit value padded to eight hex digits,
    // giving `nolvea_<count>_<hex>`. The counter is not atomic, which is why this runs on the main
    // thread only.
    static quint64 counter = 0;
    return QStringLiteral("nolvea_%1_%2")
        .arg(++counter)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QCoro::Task<PortalResponse> call(QDBusConnection bus, QString interface, QString method,
                                 QVariantList arguments, QVariantMap options,
                                 std::chrono::milliseconds patience) {
    // Without a bus connection no portal can answer, so nothing is sent.
    if (!bus.isConnected()) co_return PortalResponse{PortalResponse::Kind::noPortal, {}};
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    // The path the portal builds from our name on the bus and the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString expected = path + QStringLiteral("/request/") + sender + u'/' + token;

    // Gone only after the event that settled it.
    QScopedPointer<PortalResponseWatch, QScopedPointerDeleteLater> watch(
        new PortalResponseWatch(bus));
    watch->listen(expected);
    QDBusServiceWatcher gone(service, bus, QDBusServiceWatcher::WatchForUnregistration);
    // The portal leaving the bus settles the request as failed instead of letting the caller wait
    // out the whole patience.
    QObject::connect(&gone, &QDBusServiceWatcher::serviceUnregistered, watch.get(),
                     [w = watch.get()] {
                         w->settle({PortalResponse::Kind::failed, {}});
                     });
    // When the patience runs out, the portal is asked to close the request, which removes its
    // dialog, and the caller gets `failed`.
    const auto deadline = Clock::shared().schedule(patience, false, [w = watch.get()] {
        w->close();
        w->settle({PortalResponse::Kind::failed, {}});
    });

    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments << options);
    // `kAcceptTimeout` limits only how long the portal takes to accept the call; the answer itself
    // can take up to `patience`.
    const QDBusMessage reply = co_await bus.asyncCall(message, kAcceptTimeout);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // An error reply settles the request at once, because no `Response` will follow.
        watch->settle({kindOf(reply), {}});
    } else if (!watch->answer.isSettled()) {
        // An older portal may name its own path.
        const QVariant handle = reply.arguments().value(0);
        if (handle.canConvert<QDBusObjectPath>())
            watch->listen(handle.value<QDBusObjectPath>().path());
    }
    PortalResponse response = co_await watch->answer;
    co_return response;
}

QCoro::Task<uint> version(QDBusConnection bus, QString interface) {
    if (!bus.isConnected()) co_return 0u;
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << QStringLiteral("version");
    const QDBusMessage reply = co_await bus.asyncCall(get, kAcceptTimeout);
    // An error, an unexpected reply or an empty argument list all give 0, which callers treat as
    // the interface being absent.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return 0u;
    // The property value arrives wrapped in a D-Bus variant, which is unwrapped before being
    // converted.
    co_return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

} // namespace PortalRequest

} // namespace nolvea

#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace nolvea {

// How a desktop portal answered one request.
struct PortalResponse {
    enum class Kind {
        granted,   // the request went through; `results` holds its answer
        cancelled, // the person said no in the portal's dialog
        ended,     // the portal answered that it could not (its code 2: ended some other way)
        failed,    // the portal failed, went away or never answered
        noPortal,  // the session has no portal offering this interface or method
    };

    Kind kind = Kind::failed;
    QVariantMap results;
};

// Calls a method of the desktop portal (`org.freedesktop.portal.Desktop`) that answers later,
// through a request object: the call returns the object's path at once, and its `Response`
// signal carries the answer, after whatever dialog the portal shows. The request's handle
// token is added to the options here, so that the signal is listened for before the call is
// made. Main thread.
namespace PortalRequest {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

// `arguments` come first, `options` (a{sv}) last. `patience`: how long the answer may take,
// a dialog included; after it the request is closed and counts as failed.
QCoro::Task<PortalResponse> call(QDBusConnection bus, QString interface, QString method,
                                 QVariantList arguments, QVariantMap options,
                                 std::chrono::milliseconds patience);

// A token no other request or session of this process has used.
QString newToken();

// The version the portal gives for `interface`; 0 when it does not offer it.
QCoro::Task<uint> version(QDBusConnection bus, QString interface);

} // namespace PortalRequest

} // namespace nolvea

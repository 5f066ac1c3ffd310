/*
 * Asks PackageKit's session Modify2 interface on the session D-Bus to install package names, and
 * turns the reply into a VoiceInstallFailure or none. isAvailable checks that the service is
 * running or can be activated. install sends an asynchronous call with no time-out, and a watcher
 * owned by this object passes the result to `done`.
 */
#include "platform/linux/PackageKitVoiceInstaller.h"

#include "support/PeerText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <limits>

namespace nolvea {

namespace {

const QString kService = QStringLiteral("org.freedesktop.PackageKit");
const QString kPath = QStringLiteral("/org/freedesktop/PackageKit");
const QString kInterface = QStringLiteral("org.freedesktop.PackageKit.Modify2");
// These are the interaction modes, comma-separated: the installer confirms the search, the
// dependencies and the install, and shows progress, completion and warnings.
const QString kInteraction =
    QStringLiteral("show-confirm-search,show-confirm-deps,show-confirm-install,show-progress,"
                   "show-finished,show-warning");
const QString kDesktopID = QStringLiteral("nolvea.desktop");

// The person may leave the installer's dialog open for as long as they like.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

std::optional<VoiceInstallFailure> failureOf(const QDBusError& error) {
    // An invalid error means the call succeeded, so no failure is reported.
    if (!error.isValid()) return std::nullopt;
    const QString name = error.name();
    // Cancellation is tested by name suffix, before the bus-error rule below.
    if (name.endsWith(QLatin1String(".Cancelled")))
        return VoiceInstallFailure{VoiceInstallError::declined, {}};
    // A missing service, object, interface or method means there is no installer, not a failed
    // install.
    if (error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::UnknownObject ||
        error.type() == QDBusError::UnknownInterface || error.type() == QDBusError::UnknownMethod)
        return VoiceInstallFailure{VoiceInstallError::noInstaller, {}};
    // The bus's own words (the installer went away, say) mean nothing to the person.
    if (name.startsWith(QLatin1String("org.freedesktop.DBus.Error.")))
        return VoiceInstallFailure{VoiceInstallError::failed, {}};
    // Any other error comes from the installer, and its message is passed through PeerText::cut
    // before it reaches the person.
    return VoiceInstallFailure{VoiceInstallError::failed, PeerText::cut(error.message())};
}

} // namespace

bool PackageKitVoiceInstaller::isAvailable() {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // A service not running now still counts when the bus can start it on demand. A failed query
    // for activatable names counts as unavailable.
    if (bus.interface()->isServiceRegistered(kService)) return true;
    const auto activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

void PackageKitVoiceInstaller::install(const QStringList& packages, Done done) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(VoiceInstallFailure{VoiceInstallError::noInstaller, {}});
        return;
    }
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                               QStringLiteral("InstallPackageNames"));
    // The arguments go in the method's order: package names, interaction modes, desktop ID, and an
    // empty options map.
    call << packages << kInteraction << kDesktopID << QVariantMap{};
    // The watcher is parented to this object, so destroying the installer deletes the watcher
    // together with its connection.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kNoTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        // The watcher is released with deleteLater because it is still inside its own finished
        // signal.
        watcher->deleteLater();
        done(failureOf(watcher->error()));
    });
}

} // namespace nolvea

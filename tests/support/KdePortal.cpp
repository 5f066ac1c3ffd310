/*
 * Starts KDE's portal back end and then the portal front on the KWin session's bus, each with a
 * private home and runtime folder inside a temporary folder and its output logged there. Each step
 * waits for the one before: the back end's name must be on the bus before the front starts with
 * --replace. The portal counts as ready once the front answers a property query for the
 * RemoteDesktop interface. Any failure sets m_failure and stops the constructor, and the
 * destructor ends the front before the back end.
 */
#include "support/KdePortal.h"

#include "support/Async.h"
#include "support/KwinSession.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nolvea::test {

namespace {

const QString kBackEnd = QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde");
const QString kFront = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString kQt5Wayland =
    QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so");
// How long each may take to come up on a loaded machine; only a fault takes this long.
constexpr int kPatience = 60'000;

// Properties.Get for the RemoteDesktop interface's version yields a reply only when the front
// exposes that interface. An error reply, or no reply within 5 s, counts as not offered.
bool offersRemoteDesktop(QDBusConnection bus) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.RemoteDesktop") << QStringLiteral("version");
    return bus.call(get, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

// Checks in this order and names only the first lack found.
QString KdePortal::missing() {
    if (!QFileInfo(kBackEnd).isExecutable()) return QStringLiteral("xdg-desktop-portal-kde");
    if (!QFileInfo(kFront).isExecutable()) return QStringLiteral("xdg-desktop-portal");
    if (!QFileInfo::exists(kQt5Wayland)) return QStringLiteral("qtwayland5");
    return {};
}

KdePortal::KdePortal(KwinSession& session, bool onXWayland)
    : m_session(session) {
    if (!missing().isEmpty()) {
        m_failure = missing() + QStringLiteral(" is not installed");
        return;
    }
    if (!session.isReady() || !m_folder.isValid()) {
        m_failure = QStringLiteral("no KWin session for the portal");
        return;
    }
    // A separate named connection, used only to poll for the back end's name and the front's
    // interface.
    QDBusConnection bus = session.bus().connect(QStringLiteral("kde-portal-watch"));
    m_backEnd = std::make_unique<QProcess>();
    if (!start(*m_backEnd, kBackEnd, {}, QStringLiteral("back-end.log"), onXWayland)) return;
    // The wait also ends if the back end exits, so the state is checked again afterwards to tell
    // an exit from a registration.
    if (!spinUntil(
            [&] {
                return bus.interface()->isServiceRegistered(
                           QStringLiteral("org.freedesktop.impl.portal.desktop.kde")) ||
                       m_backEnd->state() == QProcess::NotRunning;
            },
            kPatience) ||
        m_backEnd->state() == QProcess::NotRunning) {
        m_failure = QStringLiteral("KDE's portal did not come up: ") + backEndLog();
        return;
    }
    m_front = std::make_unique<QProcess>();
    if (!start(*m_front, kFront, {QStringLiteral("--replace")}, QStringLiteral("front.log")))
        return;
    // This wait too ends if the front exits, so offersRemoteDesktop is asked once more to tell
    // success from an exit.
    if (!spinUntil(
            [&] { return offersRemoteDesktop(bus) || m_front->state() == QProcess::NotRunning; },
            kPatience) ||
        !offersRemoteDesktop(bus))
        m_failure = QStringLiteral("the portal offers no remote desktop");
}

KdePortal::~KdePortal() {
    // The front first: it would start the back end again.
    for (QProcess* process : {m_front.get(), m_backEnd.get()}) {
        if (!process || process->state() == QProcess::NotRunning) continue;
        process->terminate();
        // Each process gets kPatience to end after terminate before it is killed.
        if (!process->waitForFinished(kPatience)) {
            process->kill();
            process->waitForFinished(kPatience);
        }
    }
}

QString KdePortal::backEndLog() const {
    QFile log(m_folder.filePath(QStringLiteral("back-end.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool KdePortal::start(QProcess& process, const QString& program, const QStringList& arguments,
                      const QString& log, bool onXWayland) {
    // Builds on the session's environment. Both processes share the same home and runtime folder
    // under the temporary folder, with the runtime folder restricted to its owner, and get the
    // session's bus address.
    QProcessEnvironment env = m_session.environment();
    const QString home = m_folder.filePath(QStringLiteral("home"));
    const QString runtime = m_folder.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_session.bus().address());
    // Otherwise Qt 5 takes the session's type, as in a Plasma session.
    if (onXWayland) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("xdp-kde*.debug=true"));
    process.setProcessEnvironment(env);
    // Merges the error stream into the output so the one log file holds both; backEndLog reads the
    // back end's file.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(m_folder.filePath(log));
    process.start(program, arguments);
    // On failure m_failure names the program, and the constructor returns at once.
    if (process.waitForStarted(kPatience)) return true;
    m_failure = program + QStringLiteral(" did not start");
    return false;
}

} // namespace nolvea::test

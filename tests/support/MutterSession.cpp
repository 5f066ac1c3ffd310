#include "support/MutterSession.h"

#include "support/Async.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace nolvea::test {

namespace {

// How long mutter and its XWayland may take to come up on a loaded machine; only a fault takes
// this long.
constexpr int kMutterPatience = 60'000;
const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

} // namespace

MutterSession::MutterSession()
    : m_folder(QDir::tempPath() + QStringLiteral("/nolvea-mutter-XXXXXX")) {
    const QString mutter = QStandardPaths::findExecutable(QStringLiteral("mutter"));
    if (mutter.isEmpty() || !m_folder.isValid()) {
        m_failure = QStringLiteral("mutter is not installed");
        return;
    }
    if (!m_bus.isReady()) {
        m_failure = QStringLiteral("no session bus for mutter");
        return;
    }
    const QString root = m_folder.path();
    const QString runtime = root + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + QStringLiteral("/home"));
    const QString ready = root + QStringLiteral("/ready");

    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // Its settings in memory: the person's store is none of the test's business.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_mutter = std::make_unique<QProcess>();
    m_mutter->setProcessEnvironment(env);
    m_mutter->setStandardOutputFile(root + QStringLiteral("/mutter.log"));
    m_mutter->setStandardErrorFile(root + QStringLiteral("/mutter.log"), QIODevice::Append);
    // The command mutter starts once XWayland is up tells the sockets, through a file written
    // in one step, and stays as long as mutter, which ends with it.
    m_mutter->start(mutter,
                    {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                     QStringLiteral("--wayland-display"), QStringLiteral("wayland-mutter"),
                     QStringLiteral("--virtual-monitor"), QStringLiteral("1920x1080"),
                     QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
                                    "\"$XAUTHORITY\" >%1.part && mv %1.part %1 && "
                                    "exec tail --pid=$PPID -f /dev/null")
                         .arg(ready)});
    if (!m_mutter->waitForStarted(kMutterPatience)) {
        m_failure = QStringLiteral("mutter did not start");
        return;
    }
    const bool up =
        spinUntil([&] { return QFile::exists(ready) || m_mutter->state() == QProcess::NotRunning; },
                  kMutterPatience);
    QFile answer(ready);
    if (!up || !answer.open(QIODevice::ReadOnly)) {
        QFile log(root + QStringLiteral("/mutter.log"));
        log.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("mutter did not come up: ") + QString::fromUtf8(log.readAll());
        return;
    }
    const QStringList lines = QString::fromUtf8(answer.readAll()).split(u'\n');
    const QString wayland =
        lines.value(0).startsWith(u'/') ? lines.value(0) : runtime + u'/' + lines.value(0);
    m_x11 = lines.value(1);
    m_xauthority = lines.value(2);
    if (m_x11.isEmpty()) {
        m_failure = QStringLiteral("mutter started no XWayland");
        return;
    }
    if (!startKeyboard()) return;
    m_wayland = wayland;
}

MutterSession::~MutterSession() {
    if (!m_session.isEmpty())
        m_connection.call(QDBusMessage::createMethodCall(
            kRemoteDesktop, m_session, kRemoteDesktop + QStringLiteral(".Session"),
            QStringLiteral("Stop")));
    if (!m_mutter || m_mutter->state() == QProcess::NotRunning) return;
    m_mutter->terminate();
    if (!m_mutter->waitForFinished(kMutterPatience)) {
        m_mutter->kill();
        m_mutter->waitForFinished(kMutterPatience);
    }
}

// A remote desktop session lasts as long as the connection that made it.
bool MutterSession::startKeyboard() {
    m_connection = m_bus.connect(QStringLiteral("mutter-keyboard"));
    // Its services come on the bus a moment after XWayland.
    spinUntil([&] { return m_connection.interface()->isServiceRegistered(kRemoteDesktop).value(); },
              kMutterPatience);
    const QDBusMessage created =
        m_connection.call(QDBusMessage::createMethodCall(
                              kRemoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                              kRemoteDesktop, QStringLiteral("CreateSession")),
                          QDBus::Block, kMutterPatience);
    if (created.type() != QDBusMessage::ReplyMessage || created.arguments().isEmpty()) {
        m_failure =
            QStringLiteral("mutter made no remote desktop session: ") + created.errorMessage();
        return false;
    }
    m_session = created.arguments().constFirst().value<QDBusObjectPath>().path();
    const QDBusMessage started =
        m_connection.call(QDBusMessage::createMethodCall(
                              kRemoteDesktop, m_session,
                              kRemoteDesktop + QStringLiteral(".Session"), QStringLiteral("Start")),
                          QDBus::Block, kMutterPatience);
    if (started.type() != QDBusMessage::ReplyMessage) {
        m_failure = QStringLiteral("mutter's remote desktop session did not start: ") +
                    started.errorMessage();
        return false;
    }
    return true;
}

bool MutterSession::press(quint32 code, bool down) {
    QDBusMessage call = QDBusMessage::createMethodCall(kRemoteDesktop, m_session,
                                                       kRemoteDesktop + QStringLiteral(".Session"),
                                                       QStringLiteral("NotifyKeyboardKeycode"));
    call << code << down;
    return m_connection.call(call, QDBus::Block, kMutterPatience).type() ==
           QDBusMessage::ReplyMessage;
}

bool MutterSession::key(quint32 code, bool ctrl) {
    if (m_session.isEmpty()) return false;
    constexpr quint32 leftCtrl = 29; // KEY_LEFTCTRL
    bool ok = true;
    if (ctrl) ok = press(leftCtrl, true) && ok;
    ok = press(code, true) && ok;
    ok = press(code, false) && ok;
    if (ctrl) ok = press(leftCtrl, false) && ok;
    return ok;
}

QProcessEnvironment MutterSession::environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    env.insert(QStringLiteral("DISPLAY"), m_x11);
    if (!m_xauthority.isEmpty()) env.insert(QStringLiteral("XAUTHORITY"), m_xauthority);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return env;
}

} // namespace nolvea::test

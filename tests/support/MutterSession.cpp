#include "support/MutterSession.h"

#include "support/Async.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStandardPaths>

namespace nolvea::test {

namespace {

// How long mutter and its XWayland may take to come up on a loaded machine; only a fault takes
// this long.
constexpr int kMutterPatience = 60'000;
const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

} // namespace

MutterSession::MutterSession() {
    const QString mutter = QStandardPaths::findExecutable(QStringLiteral("mutter"));
    if (mutter.isEmpty() || !m_compositor.isValid()) {
        m_failure = QStringLiteral("mutter is not installed");
        return;
    }
    if (!m_bus.isReady()) {
        m_failure = QStringLiteral("no session bus for mutter");
        return;
    }
    QProcessEnvironment env = m_compositor.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // Its settings in memory: the person's store is none of the test's business.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // The command mutter starts once XWayland is up tells the sockets, and stays as long as
    // mutter, which ends with it.
    const auto sockets = m_compositor.start(
        mutter,
        {QStringLiteral("--headless"), QStringLiteral("--wayland"),
         QStringLiteral("--wayland-display"), QStringLiteral("wayland-mutter"),
         QStringLiteral("--virtual-monitor"), QStringLiteral("1920x1080"), QStringLiteral("--"),
         QStringLiteral("sh"), QStringLiteral("-c"),
         m_compositor.reportSockets() + QStringLiteral(" && exec tail --pid=$PPID -f /dev/null")},
        env, kMutterPatience);
    if (!sockets) {
        m_failure = m_compositor.failure();
        return;
    }
    if (sockets->x11.isEmpty()) {
        m_failure = QStringLiteral("mutter started no XWayland");
        return;
    }
    if (!startKeyboard()) return;
    m_sockets = sockets;
}

// The remote desktop session ends before the compositor.
MutterSession::~MutterSession() {
    if (!m_session.isEmpty())
        m_connection.call(QDBusMessage::createMethodCall(
            kRemoteDesktop, m_session, kRemoteDesktop + QStringLiteral(".Session"),
            QStringLiteral("Stop")));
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
    return m_sockets ? CompositorProcess::sessionEnvironment(*m_sockets) : QProcessEnvironment();
}

} // namespace nolvea::test

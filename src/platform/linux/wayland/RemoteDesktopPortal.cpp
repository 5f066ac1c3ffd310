/*
 * Presses the paste chord in another program through a keyboard-only session of the remote desktop
 * portal. The session is created on first use and then reused until the portal closes it. Callers
 * that arrive while it is still opening wait for the same attempt and get its result. When the
 * portal offers it, the person's permission is kept as a restore token in `m_tokenFile`, so later
 * sessions can skip the dialog. If sending the keys fails, `press` opens a new session and tries
 * once more.
 */
#include "platform/linux/wayland/RemoteDesktopPortal.h"

#include "platform/linux/wayland/PortalRequest.h"
#include "support/AtomicFile.h"
#include "support/Clock.h"
#include "support/OwnFile.h"

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QFile>
#include <qcoro/qcorodbuspendingcall.h>

namespace nolvea {

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kRemoteSession = QStringLiteral("org.freedesktop.portal.Session");
// This value is both the device type asked for in `SelectDevices` and the bit tested in what
// `Start` grants.
constexpr uint kKeyboard = 1;
constexpr uint kPersistUntilRevoked = 2;
constexpr int kControlL = 0xffe3;
constexpr int kShiftL = 0xffe1;
constexpr int kV = 0x76;
constexpr int kInsert = 0xff63;
constexpr uint kReleased = 0;
constexpr uint kPressed = 1;
constexpr std::chrono::seconds kQuickPatience{30};
// The dialog waits for the person.
constexpr std::chrono::minutes kDialogPatience{30};
// Milliseconds allowed for each key notification to be accepted.
constexpr int kKeyTimeout = 10'000;
// A desktop may answer Start before the session takes keys (GNOME's refuses them for a moment
// after the consent dialog): keys refused this soon after are sent again, not taken for a
// session that ended.
constexpr std::chrono::seconds kStartingPatience{3};
// With a 3 s starting window and 50 ms between tries, one key is resent at most about 60 times,
// not counting the time each call takes.
constexpr std::chrono::milliseconds kStartingRetry{50};

QString remoteSessionPath(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// `granted` is the only kind that gives no error; `failed` falls through to `portalFailed`.
std::optional<DesktopError> errorOf(PortalResponse::Kind kind) {
    switch (kind) {
    case PortalResponse::Kind::granted:
        return std::nullopt;
    case PortalResponse::Kind::cancelled:
        return DesktopError(DesktopError::Kind::pasteRefused);
    case PortalResponse::Kind::noPortal:
        return DesktopError(DesktopError::Kind::noPasteRoute);
    case PortalResponse::Kind::ended:
        return DesktopError(DesktopError::Kind::portalDeclined);
    case PortalResponse::Kind::failed:
        break;
    }
    return DesktopError(DesktopError::Kind::portalFailed);
}

} // namespace

RemoteDesktopPortal::RemoteDesktopPortal(QString tokenFile, QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_tokenFile(std::move(tokenFile))
    , m_bus(std::move(bus)) {
    // What a write cut short left beside it goes; nothing writes it yet.
    AtomicFile::removeLeftovers(m_tokenFile);
}

RemoteDesktopPortal::~RemoteDesktopPortal() {
    // The session is closed without waiting for a reply, because the object is going away.
    if (m_session.isEmpty()) return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, m_session,
                                                   kRemoteSession, QStringLiteral("Close")));
}

QCoro::Task<std::optional<DesktopError>> RemoteDesktopPortal::press(PasteChord chord,
                                                                    Asking asking) {
    // `open` returns at once when a session is already open, so only the first press pays for
    // creating one.
    if (auto error = co_await open(asking)) co_return error;
    if (co_await sendKeys(chord)) co_return std::nullopt;
    // The session ended under us (the portal restarted, the person revoked it): once more,
    // with the kept token.
    forgetSession();
    if (auto error = co_await open(asking)) co_return error;
    if (co_await sendKeys(chord)) co_return std::nullopt;
    // The second attempt failed as well, even though a session had just been opened.
    co_return DesktopError(DesktopError::Kind::portalFailed);
}

QCoro::Task<std::optional<DesktopError>> RemoteDesktopPortal::open(Asking asking) {
    // Once the session exists, opening has nothing left to do.
    if (!m_session.isEmpty()) co_return std::nullopt;
    // The caller waits for the attempt already running instead of creating a second session
    // alongside it.
    if (m_opening) {
        Promise<std::optional<DesktopError>> turn;
        m_waiting.push_back(turn);
        co_return co_await turn;
    }
    m_opening = true;
    const std::optional<DesktopError> result = co_await makeSession(std::move(asking));
    // The flag is cleared first so that a later `open` can try again. Every queued caller then
    // gets the same result, errors included.
    m_opening = false;
    for (auto& waiter : std::exchange(m_waiting, {}))
        waiter.resolve(result);
    co_return result;
}

QCoro::Task<std::optional<DesktopError>> RemoteDesktopPortal::makeSession(Asking asking) {
    const uint version = co_await PortalRequest::version(m_bus, kRemoteDesktop);
    // A version of 0 means there is no remote desktop portal to paste through.
    if (version == 0) co_return DesktopError(DesktopError::Kind::noPasteRoute);

    QVariantMap sessionOptions;
    sessionOptions.insert(QStringLiteral("session_handle_token"), PortalRequest::newToken());
    const PortalResponse made =
        co_await PortalRequest::call(m_bus, kRemoteDesktop, QStringLiteral("CreateSession"),
                                     QVariantList(), sessionOptions, kQuickPatience);
    // The handle is read before the error check; it is used only when the answer was granted.
    const QString session = remoteSessionPath(made.results.value(QStringLiteral("session_handle")));
    if (auto error = errorOf(made.kind)) co_return error;
    if (session.isEmpty()) co_return DesktopError(DesktopError::Kind::portalFailed);
    const QVariant sessionArgument = QVariant::fromValue(QDBusObjectPath(session));
    // The lambda captures `session` by reference and is called only before this coroutine returns,
    // while the string is still alive.
    auto close = [&] {
        m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, session,
                                                       kRemoteSession, QStringLiteral("Close")));
    };

    QVariantMap devices;
    devices.insert(QStringLiteral("types"), kKeyboard);
    // Version 2 keeps what the person allowed, until they revoke it.
    if (version >= 2) {
        devices.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        const QString token = keptToken();
        // An empty token is left out, and the portal then shows its dialog.
        if (!token.isEmpty()) devices.insert(QStringLiteral("restore_token"), token);
    }
    const QVariantList sessionOnly{sessionArgument};
    const PortalResponse selected =
        co_await PortalRequest::call(m_bus, kRemoteDesktop, QStringLiteral("SelectDevices"),
                                     sessionOnly, devices, kQuickPatience);
    if (auto error = errorOf(selected.kind)) {
        close();
        co_return error;
    }

    // The arguments are the session and an empty parent window.
    const QVariantList startArguments{sessionArgument, QString()};
    // The desktop's dialog comes up now, unless a kept token spares the question.
    if (asking) asking(true);
    const PortalResponse started =
        co_await PortalRequest::call(m_bus, kRemoteDesktop, QStringLiteral("Start"), startArguments,
                                     QVariantMap(), kDialogPatience);
    // `asking` is told the wait is over whatever the answer was, so the caller's waiting state is
    // always turned off.
    if (asking) asking(false);
    if (auto error = errorOf(started.kind)) {
        close();
        // A token is good for one start; a refusal leaves nothing to restore.
        if (started.kind == PortalResponse::Kind::cancelled) keepToken({});
        co_return error;
    }
    // An answer without "devices" counts as granting the keyboard; any value without the keyboard
    // bit counts as a refusal.
    const uint granted = started.results.value(QStringLiteral("devices"), kKeyboard).toUInt();
    if (!(granted & kKeyboard)) {
        close();
        co_return DesktopError(DesktopError::Kind::pasteRefused);
    }
    // Without a new token the old file is left as it is.
    if (started.results.contains(QStringLiteral("restore_token")))
        keepToken(started.results.value(QStringLiteral("restore_token")).toString());
    // The session is stored only after every step has succeeded, so a session closed on failure is
    // never reused.
    m_session = session;
    // This starts the window during which refused keys are resent.
    m_startedAt = Clock::shared().uptime();
    m_bus.connect(PortalRequest::service, m_session, kRemoteSession, QStringLiteral("Closed"), this,
                  SLOT(onSessionClosed(QDBusMessage)));
    co_return std::nullopt;
}

QCoro::Task<bool> RemoteDesktopPortal::sendKeys(PasteChord chord) {
    std::vector<int> held;
    // For Control+Shift+V the six notifications are Ctrl down, Shift down, V down, V up, Shift up,
    // Ctrl up. Modifiers are released in reverse order.
    if (PasteChords::control(chord)) held.push_back(kControlL);
    if (PasteChords::shift(chord)) held.push_back(kShiftL);
    const int key = PasteChords::key(chord) == PasteKey::insert ? kInsert : kV;
    std::vector<std::pair<int, uint>> keys;
    for (int modifier : held)
        keys.emplace_back(modifier, kPressed);
    keys.emplace_back(key, kPressed);
    keys.emplace_back(key, kReleased);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        keys.emplace_back(*it, kReleased);
    // The copy lets the retry notice if the session is forgotten or replaced while waiting.
    const QString session = m_session;
    for (const auto& [keysym, state] : keys) {
        QDBusMessage notify =
            QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                           kRemoteDesktop, QStringLiteral("NotifyKeyboardKeysym"));
        notify << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap{} << keysym << state;
        for (;;) {
            const QDBusMessage reply = co_await m_bus.asyncCall(notify, kKeyTimeout);
            if (reply.type() == QDBusMessage::ReplyMessage) break;
            const bool starting =
                m_session == session && Clock::shared().uptime() - m_startedAt < kStartingPatience;
            if (!starting) co_return false;
            co_await Clock::shared().sleep(kStartingRetry);
        }
    }
    co_return true;
}

void RemoteDesktopPortal::forgetSession() {
    // Without a session there is no subscription to remove.
    if (m_session.isEmpty()) return;
    m_bus.disconnect(PortalRequest::service, m_session, kRemoteSession, QStringLiteral("Closed"),
                     this, SLOT(onSessionClosed(QDBusMessage)));
    m_session.clear();
}

void RemoteDesktopPortal::onSessionClosed(const QDBusMessage&) {
    // After this the next `press` opens a new session, using the kept token if there is one.
    forgetSession();
}

QString RemoteDesktopPortal::keptToken() const {
    // At most 4096 bytes are read. A file that `readOwnFile` refuses is moved aside so that it is
    // not read again, and an empty token means the dialog will be asked.
    const OwnFileRead read = readOwnFile(m_tokenFile, 4096);
    if (read.refused()) setOwnFileAside(m_tokenFile);
    return QString::fromUtf8(read.bytes).trimmed();
}

void RemoteDesktopPortal::keepToken(const QString& token) const {
    // An empty token removes the file, so the next session asks the person again.
    if (token.isEmpty()) {
        QFile::remove(m_tokenFile);
        return;
    }
    // Lost only means one more question next time.
    (void)AtomicFile::write(m_tokenFile, token.toUtf8(), AtomicFile::Access::Private);
}

} // namespace nolvea

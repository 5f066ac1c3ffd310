/*
 * Plays the desktop portal for tests. Each adaptor slot forwards to a PortalService method, which
 * records the call and picks an outcome from the fields a test has set. The method returns a
 * request path at once and sends that path's Response signal on a later event-loop turn. Request
 * and session paths are built from the caller's unique bus name and the tokens in the call's
 * options. There is one current shortcuts session. A remote desktop session moves from made to
 * started. A restore token that Start issues lets one later Start, whose session named it in
 * SelectDevices, skip the dialog.
 */
#include "support/PortalService.h"

#include <QDBusConnectionInterface>
#include <QTimer>

namespace nolvea::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The part of a path the portal builds from the caller's name on the bus.
QString senderPart(const QDBusMessage& message) {
    // message.service() is the caller's unique name, for example ":1.42"; dropping the colon and
    // turning dots into underscores gives "1_42".
    QString sender = message.service().mid(1);
    return sender.replace(u'.', u'_');
}

} // namespace

PortalService::PortalService(QDBusConnection bus, bool shortcuts, bool remoteDesktop)
    : m_bus(std::move(bus))
    , m_shortcuts(shortcuts)
    , m_remoteDesktop(remoteDesktop) {
    // Runs before the object is exported, so it has happened before any call can arrive.
    PortalShortcut::registerType();
    // Each adaptor is a child of this object and is deleted with it; an interface not asked for is
    // simply absent from the exported object.
    if (m_shortcuts) new ShortcutsAdaptor(this, this);
    if (m_remoteDesktop) new RemoteDesktopAdaptor(this, this);
    // ExportAdaptors exposes only the adaptors' interfaces; the object sits at its path even
    // before claim takes the well-known name.
    m_bus.registerObject(kPath, this, QDBusConnection::ExportAdaptors);
}

PortalService::~PortalService() {
    // Unexported first, then leave drops the name and forgets the sessions.
    m_bus.unregisterObject(kPath);
    leave();
}

bool PortalService::claim() {
    return m_bus.registerService(kService);
}

// After this, a client must create sessions anew; issued restore tokens and the tokens given per
// session are kept.
void PortalService::leave() {
    m_bus.unregisterService(kService);
    m_shortcutsSession.clear();
    m_remoteSessions.clear();
    m_startedSessions.clear();
}

QDBusObjectPath PortalService::requestPath(const QDBusMessage& message,
                                           const QVariantMap& options) const {
    // For sender ":1.42" and handle_token "t1" this gives .../request/1_42/t1, the path a client
    // can compute before calling.
    return QDBusObjectPath(kPath + QStringLiteral("/request/") + senderPart(message) + u'/' +
                           options.value(QStringLiteral("handle_token")).toString());
}

QDBusObjectPath PortalService::respond(const QDBusMessage& message, const QVariantMap& options,
                                       uint code, QVariantMap results) {
    // The lambda copies path and results, since message and options are gone by the time the timer
    // fires.
    const QString path = requestPath(message, options).path();
    // The answer follows the call's own reply, as the desktop's portal sends it.
    QTimer::singleShot(0, this, [this, path, code, results] {
        // Emitted from the request's own path, carrying the code and then the results.
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        m_bus.send(response);
    });
    return QDBusObjectPath(path);
}

QDBusObjectPath PortalService::createSession(const QString& interface, const QVariantMap& options,
                                             const QDBusMessage& message) {
    // Same scheme as requests but with session_handle_token, for example .../session/1_42/s1.
    const QString session = kPath + QStringLiteral("/session/") + senderPart(message) + u'/' +
                            options.value(QStringLiteral("session_handle_token")).toString();
    // Any interface name other than "shortcuts" makes a remote desktop session; a new shortcuts
    // session replaces the old, so activate and deactivate use the newest.
    if (interface == QStringLiteral("shortcuts"))
        m_shortcutsSession = session;
    else
        m_remoteSessions.insert(session);
    // Creating a session never shows a dialog and always answers code 0, with the path in
    // session_handle.
    return respond(message, options, 0, {{QStringLiteral("session_handle"), session}});
}

QDBusObjectPath PortalService::bindShortcuts(const QDBusObjectPath& session,
                                             const PortalShortcuts& shortcuts,
                                             const QDBusMessage& message,
                                             const QVariantMap& options) {
    // Counted, onDialog run and the shortcuts recorded before any check, so a call on an unknown
    // session still counts as a dialog.
    ++dialogs;
    if (onDialog) onDialog();
    bindings << shortcuts;
    // Code 2 answers any session other than the current shortcuts one.
    if (session.path() != m_shortcutsSession) return respond(message, options, 2, {});
    // Never: the request path is returned but no Response is scheduled, so the caller waits as on
    // an open dialog.
    if (answer == Answer::never) return requestPath(message, options);
    if (answer == Answer::refuse) return respond(message, options, 1, {});
    PortalShortcuts bound;
    // s is a copy, so adding trigger_description leaves the recorded bindings untouched; with
    // bindsNothing the loop sees an empty list and success carries no shortcuts.
    for (PortalShortcut s : bindsNothing ? PortalShortcuts() : shortcuts) {
        s.properties.insert(QStringLiteral("trigger_description"), boundTrigger);
        bound << s;
    }
    return respond(message, options, 0,
                   {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
}

QDBusObjectPath PortalService::selectDevices(const QDBusObjectPath& session,
                                             const QVariantMap& options,
                                             const QDBusMessage& message) {
    const QString token = options.value(QStringLiteral("restore_token")).toString();
    // Recorded even for an unknown session; a second SelectDevices on one session replaces its
    // stored token.
    restoreTokensGiven << token;
    m_sessionToken.insert(session.path(), token);
    return respond(message, options, m_remoteSessions.contains(session.path()) ? 0 : 2, {});
}

QDBusObjectPath PortalService::start(const QDBusObjectPath& session, const QVariantMap& options,
                                     const QDBusMessage& message) {
    if (!m_remoteSessions.contains(session.path())) return respond(message, options, 2, {});
    // A token it gave before restores what the person allowed, without asking again; it is
    // good once.
    const QString token = m_sessionToken.value(session.path());
    // remove both checks and spends the token: a second Start with the same token finds it gone
    // and shows a dialog.
    const bool restored = !token.isEmpty() && m_validTokens.remove(token);
    if (!restored) {
        ++dialogs;
        if (onDialog) onDialog();
        if (answer == Answer::refuse) return respond(message, options, 1, {});
        if (answer == Answer::never) return requestPath(message, options);
    }
    // Only started sessions may send keys.
    m_startedSessions.insert(session.path());
    if (keysRefusedAfterStart > 0) m_notYetStarted.insert(session.path(), keysRefusedAfterStart);
    // Tokens are numbered across all sessions (token-1, token-2, …), and every successful Start,
    // restored or not, issues a fresh one.
    const QString next = QStringLiteral("token-%1").arg(++m_issued);
    m_validTokens.insert(next);
    return respond(message, options, 0,
                   {{QStringLiteral("devices"), 1u}, {QStringLiteral("restore_token"), next}});
}

bool PortalService::notifyKeysym(const QDBusObjectPath& session, int keysym, uint state) {
    if (!m_startedSessions.contains(session.path())) return false;
    // With a count of 2, the first two key events are refused (2 and 1 pass the test), and the
    // third sees 0 and is recorded; later events drive the count below zero and still pass.
    if (auto late = m_notYetStarted.find(session.path()); late != m_notYetStarted.end())
        if (late.value()-- > 0) return false;
    keysyms << qMakePair(keysym, state);
    return true;
}

void PortalService::activate(const QString& id) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                   QStringLiteral("Activated"));
    // Sent from the portal's object path, naming the shortcuts session last created, with a zero
    // timestamp and empty options.
    signal << QVariant::fromValue(QDBusObjectPath(m_shortcutsSession)) << id << qulonglong(0)
           << QVariantMap();
    m_bus.send(signal);
}

void PortalService::deactivate(const QString& id) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"),
                                   QStringLiteral("Deactivated"));
    signal << QVariant::fromValue(QDBusObjectPath(m_shortcutsSession)) << id << qulonglong(0)
           << QVariantMap();
    m_bus.send(signal);
}

// Each remote session gets Session.Closed from its own path; the shortcuts session and restore
// tokens are left as they are.
void PortalService::closeRemoteSessions() {
    for (const QString& session : std::as_const(m_remoteSessions)) {
        m_bus.send(QDBusMessage::createSignal(session,
                                              QStringLiteral("org.freedesktop.portal.Session"),
                                              QStringLiteral("Closed"))
                   << QVariantMap());
    }
    m_remoteSessions.clear();
    m_startedSessions.clear();
}

// The parent window argument is ignored.
QDBusObjectPath RemoteDesktopAdaptor::Start(const QDBusObjectPath& session, const QString&,
                                            const QVariantMap& options,
                                            const QDBusMessage& message) {
    return m_service->start(session, options, message);
}

void RemoteDesktopAdaptor::NotifyKeyboardKeysym(const QDBusObjectPath& session, const QVariantMap&,
                                                int keysym, uint state,
                                                const QDBusMessage& message) {
    // A refused key event gets an AccessDenied error instead of the slot's empty reply.
    if (!m_service->notifyKeysym(session, keysym, state)) m_service->refuse(message);
}

void PortalService::refuse(const QDBusMessage& message) {
    // Marking the reply delayed stops Qt from also sending the normal empty reply after this
    // error.
    message.setDelayedReply(true);
    m_bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                        QStringLiteral("session not started")));
}

} // namespace nolvea::test

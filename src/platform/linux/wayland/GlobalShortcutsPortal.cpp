/*
 * Binds the program's shortcuts in one session of the desktop's global shortcuts portal and turns
 * that session's key signals into `activated` and `deactivated`. `start` subscribes to the
 * portal's signals and to the portal service coming and going, then runs `bind`. `bind` checks the
 * version, creates the session and asks the portal to bind the shortcuts. Each `bind` carries the
 * value of `m_attempt` it was started with, and stops after any await once a newer attempt has
 * begun. `dropSession` is the one place where the session, the triggers and the held keys are
 * cleared.
 */
#include "platform/linux/wayland/GlobalShortcutsPortal.h"

#include "platform/linux/wayland/PortalRequest.h"
#include "platform/linux/wayland/PortalShortcut.h"
#include "support/Detached.h"

#include <algorithm>

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>

namespace nolvea {

namespace {

const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kShortcutsSession = QStringLiteral("org.freedesktop.portal.Session");
// Making a session takes no dialog; binding may wait for the person as long as they like.
constexpr std::chrono::seconds kSessionPatience{30};
constexpr std::chrono::minutes kBindPatience{30};

// The portal may send the session handle as an object path or as plain text, so both forms are
// read; any other value gives an empty string, which callers treat as no session.
QString shortcutsSessionPath(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

GlobalShortcutsPortal::GlobalShortcutsPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    // Registered before any list of shortcuts is marshalled into `BindShortcuts` or read back from
    // an answer.
    PortalShortcut::registerType();
}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
    // The session is closed without waiting for a reply, because the object is going away.
    if (m_session.isEmpty()) return;
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, m_session,
                                                   kShortcutsSession, QStringLiteral("Close")));
}

void GlobalShortcutsPortal::start(QList<Shortcut> shortcuts) {
    // A second call is ignored, so `m_shortcuts` and the bus subscriptions are set up only once.
    if (m_started) return;
    m_started = true;
    m_shortcuts = std::move(shortcuts);
    // The three signals are sent on the portal's main object and not on the session, so each
    // handler checks `fromOurSession` before acting.
    m_bus.connect(PortalRequest::service, PortalRequest::path, kShortcuts,
                  QStringLiteral("Activated"), this, SLOT(onActivated(QDBusMessage)));
    m_bus.connect(PortalRequest::service, PortalRequest::path, kShortcuts,
                  QStringLiteral("Deactivated"), this, SLOT(onDeactivated(QDBusMessage)));
    m_bus.connect(PortalRequest::service, PortalRequest::path, kShortcuts,
                  QStringLiteral("ShortcutsChanged"), this, SLOT(onShortcutsChanged(QDBusMessage)));
    m_watcher = std::make_unique<QDBusServiceWatcher>(
        PortalRequest::service, m_bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    // Raising the attempt number makes a `bind` that is still waiting give up after its next await
    // instead of writing a state for a portal that is gone.
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_attempt;
        dropSession();
        setState(State::failed);
    });
    connect(m_watcher.get(), &QDBusServiceWatcher::serviceRegistered, this,
            [this] { detach(bind(++m_attempt), QStringLiteral("Atalhos do ambiente")); });
    detach(bind(++m_attempt), QStringLiteral("Atalhos do ambiente"));
}

QCoro::Task<> GlobalShortcutsPortal::bind(quint64 attempt) {
    dropSession();
    setState(State::checking);
    // A version of 0 means the portal does not offer the interface. If the portal leaves the bus
    // during this await, `m_attempt` goes from 1 to 2 and `bind(1)` returns without touching the
    // state.
    const uint version = co_await PortalRequest::version(m_bus, kShortcuts);
    if (attempt != m_attempt) co_return;
    if (version == 0) co_return setState(State::absent);

    setState(State::binding);
    QVariantMap sessionOptions;
    sessionOptions.insert(QStringLiteral("session_handle_token"), PortalRequest::newToken());
    const PortalResponse made =
        co_await PortalRequest::call(m_bus, kShortcuts, QStringLiteral("CreateSession"),
                                     QVariantList(), sessionOptions, kSessionPatience);
    if (attempt != m_attempt) co_return;
    const QString session =
        shortcutsSessionPath(made.results.value(QStringLiteral("session_handle")));
    // A granted answer with no session handle is treated as failed. Otherwise `noPortal` maps to
    // absent and `cancelled` maps to refused.
    if (made.kind != PortalResponse::Kind::granted || session.isEmpty()) {
        co_return setState(made.kind == PortalResponse::Kind::noPortal    ? State::absent
                           : made.kind == PortalResponse::Kind::cancelled ? State::refused
                                                                          : State::failed);
    }
    m_session = session;
    // From here on, the session closing on the portal's side ends up in `onSessionClosed`.
    m_bus.connect(PortalRequest::service, m_session, kShortcutsSession, QStringLiteral("Closed"),
                  this, SLOT(onSessionClosed(QDBusMessage)));

    PortalShortcuts wanted;
    for (const Shortcut& s : m_shortcuts) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), s.description);
        properties.insert(QStringLiteral("preferred_trigger"), s.preferredTrigger);
        wanted << PortalShortcut{s.id, properties};
    }
    QVariantList bindArguments;
    // The arguments are the session, the shortcuts as a(sa{sv}) and an empty parent window;
    // `PortalRequest::call` appends the options map after them.
    bindArguments << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(wanted)
                  << QString();
    const PortalResponse bound =
        co_await PortalRequest::call(m_bus, kShortcuts, QStringLiteral("BindShortcuts"),
                                     bindArguments, QVariantMap(), kBindPatience);
    if (attempt != m_attempt) co_return;
    switch (bound.kind) {
    case PortalResponse::Kind::granted:
        // A yes that lists no shortcut binds nothing: no key will ever come.
        co_return setState(readTriggers(bound.results.value(QStringLiteral("shortcuts")))
                               ? State::bound
                               : State::unbound);
    case PortalResponse::Kind::cancelled:
        co_return setState(State::refused);
    case PortalResponse::Kind::ended:
    case PortalResponse::Kind::failed:
    case PortalResponse::Kind::noPortal:
        co_return setState(State::failed);
    }
}

void GlobalShortcutsPortal::setState(State state) {
    // Nothing is emitted when the state does not change, so a repeated failed or bound state stays
    // silent.
    if (state == m_state) return;
    m_state = state;
    Q_EMIT stateChanged();
}

void GlobalShortcutsPortal::dropSession() {
    if (!m_session.isEmpty())
        m_bus.disconnect(PortalRequest::service, m_session, kShortcutsSession,
                         QStringLiteral("Closed"), this, SLOT(onSessionClosed(QDBusMessage)));
    m_session.clear();
    m_triggers.clear();
    // Their releases will never come from a session that is gone.
    const QSet<QString> held = std::exchange(m_held, {});
    for (const QString& id : held)
        Q_EMIT deactivated(id);
}

bool GlobalShortcutsPortal::readTriggers(const QVariant& shortcuts) {
    PortalShortcuts list;
    // The shortcuts may arrive still marshalled as a `QDBusArgument`, or already converted to a
    // list.
    if (shortcuts.canConvert<QDBusArgument>())
        shortcuts.value<QDBusArgument>() >> list;
    else
        list = shortcuts.value<PortalShortcuts>();
    // The table is rebuilt from scratch, so a shortcut the answer leaves out loses its trigger
    // text. For example, if ids "a" and "b" were asked for and only "a" comes back, the result is
    // false and `bind` sets the state to unbound.
    m_triggers.clear();
    for (const PortalShortcut& s : list)
        m_triggers.insert(s.id,
                          s.properties.value(QStringLiteral("trigger_description")).toString());
    return std::ranges::all_of(m_shortcuts,
                               [this](const Shortcut& s) { return m_triggers.contains(s.id); });
}

bool GlobalShortcutsPortal::fromOurSession(const QDBusMessage& message) const {
    // Argument 0 of each signal is the session handle. With no session, every message is rejected.
    return !m_session.isEmpty() && shortcutsSessionPath(message.arguments().value(0)) == m_session;
}

void GlobalShortcutsPortal::onActivated(const QDBusMessage& message) {
    if (!fromOurSession(message)) return;
    const QString id = message.arguments().value(1).toString();
    // The key is recorded as held so that `dropSession` can report it released if the session
    // disappears before its `Deactivated` arrives.
    m_held.insert(id);
    Q_EMIT activated(id);
}

void GlobalShortcutsPortal::onDeactivated(const QDBusMessage& message) {
    if (!fromOurSession(message)) return;
    const QString id = message.arguments().value(1).toString();
    m_held.remove(id);
    Q_EMIT deactivated(id);
}

void GlobalShortcutsPortal::onShortcutsChanged(const QDBusMessage& message) {
    if (!fromOurSession(message)) return;
    // The state stays as it is even when a shortcut is missing from the new list; the signal only
    // tells listeners to read `trigger` again.
    readTriggers(message.arguments().value(1));
    Q_EMIT stateChanged();
}

void GlobalShortcutsPortal::onSessionClosed(const QDBusMessage&) {
    // This does the same as the portal leaving the bus, but no new bind follows, because only the
    // service registering again starts one.
    ++m_attempt;
    dropSession();
    setState(State::failed);
}

} // namespace nolvea

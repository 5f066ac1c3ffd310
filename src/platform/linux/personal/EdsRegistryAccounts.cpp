/*
 * Mirrors Evolution Data Server's source registry over plain D-Bus. `read` fetches every managed
 * object with GetManagedObjects. After that, the InterfacesAdded, InterfacesRemoved and
 * PropertiesChanged signals keep `m_sources` current, keyed by object path. Each update ends in
 * `changed`, which calls every watcher, and `sources` then derives the enabled account sources
 * with their calendars' titles. Whether any read ever answered decides both availability and
 * authorization.
 */
#include "platform/linux/personal/EdsRegistryAccounts.h"

#include "platform/linux/personal/DBusCall.h"
#include "platform/linux/personal/EdsPresence.h"
#include "support/Detached.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDebug>
#include <QLocale>
#include <QPointer>

namespace nolvea {

namespace {

const QString kManager = QStringLiteral("/org/gnome/evolution/dataserver/SourceManager");
const QString kSourceInterface = QStringLiteral("org.gnome.evolution.dataserver.Source");
// As long as the bus lets a call wait.
constexpr int kAnswerWithinMs = 25000;

QString registry() {
    return QString::fromLatin1(EdsPresence::kRegistry);
}

// Properties arrive either bare or wrapped in a D-Bus variant; unwrapping makes both read alike.
QVariant plain(const QVariant& value) {
    if (value.canConvert<QDBusVariant>()) return value.value<QDBusVariant>().variant();
    return value;
}

// A map inside a signal may still be an undemarshalled D-Bus argument that must be streamed out,
// or an already converted map.
QVariantMap mapOf(const QVariant& value) {
    QVariantMap out;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> out;
    else
        out = value.toMap();
    return out;
}

// a{sa{sv}}: each interface with its properties.
QMap<QString, QVariantMap> interfacesOf(const QDBusArgument& argument) {
    QMap<QString, QVariantMap> out;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QVariantMap properties;
        argument.beginMapEntry();
        argument >> name >> properties;
        argument.endMapEntry();
        out.insert(name, properties);
    }
    argument.endMap();
    return out;
}

// The source and every one above it are enabled.
bool enabledAll(const QMap<QString, EdsSourceData>& sources, const EdsSourceData& source) {
    const EdsSourceData* at = &source;
    // Walks up parent uids for at most 16 levels, so a cycle of parents ends. A parent missing
    // from the table, or a chain deeper than 16, counts as enabled. For example, calendar, then
    // enabled account, then a disabled parent gives false at the third step.
    for (int depth = 0; at && depth < 16; ++depth) {
        if (!at->enabled) return false;
        if (at->parent.isEmpty()) return true;
        const EdsSourceData* above = nullptr;
        for (const auto& s : sources)
            if (s.uid == at->parent) above = &s;
        at = above;
    }
    return true;
}

} // namespace

EdsRegistryAccounts::EdsRegistryAccounts(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

// Settles every pending `requestFullAccess` with false, so no waiter is left unsettled when the
// object goes.
EdsRegistryAccounts::~EdsRegistryAccounts() {
    for (auto& waiter : std::exchange(m_waiters, {}))
        waiter.resolve(false);
}

CalendarAccounts::Authorization EdsRegistryAccounts::authorization() {
    if (!m_answered) {
        // The first look reads the registry; its answer comes as a change.
        read();
        return Authorization::notDetermined;
    }
    // Once any read has answered, the result stays fullAccess even if later reads fail.
    return *m_answered ? Authorization::fullAccess : Authorization::restricted;
}

QCoro::Task<bool> EdsRegistryAccounts::requestFullAccess() {
    // The test is false both before any read and after a failed one, so both of those cases ask
    // the registry again.
    if (m_answered == true) co_return true;
    Promise<bool> answered;
    m_waiters.push_back(answered);
    read();
    co_return co_await answered;
}

void EdsRegistryAccounts::read() {
    // While a read is under way it serves every caller: new waiters join `m_waiters` and are
    // settled by its answer.
    if (m_reading) return;
    m_reading = true;
    // Signals are subscribed only on the first read. Later reads, including those that follow a
    // registry restart, only fetch again.
    if (!m_listening) {
        m_listening = true;
        const QString objects = QStringLiteral("org.freedesktop.DBus.ObjectManager");
        m_bus.connect(registry(), kManager, objects, QStringLiteral("InterfacesAdded"), this,
                      SLOT(added(QDBusMessage)));
        m_bus.connect(registry(), kManager, objects, QStringLiteral("InterfacesRemoved"), this,
                      SLOT(removed(QDBusMessage)));
        // Listens on every object path of the registry, because each source has its own;
        // `propertiesChanged` matches the path against the table.
        m_bus.connect(registry(), QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QDBusMessage)));
        // A registry started again publishes its sources anew.
        m_owner = new QDBusServiceWatcher(registry(), m_bus,
                                          QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_owner, &QDBusServiceWatcher::serviceRegistered, this, [this] { read(); });
    }
    // The coroutine holds only a guarded pointer, so if this object is destroyed during the call,
    // the reply is dropped. The bus connection is passed by value, so the coroutine does not
    // depend on this object for it.
    QPointer<EdsRegistryAccounts> self(this);
    detach(
        [](QPointer<EdsRegistryAccounts> self, QDBusConnection bus) -> QCoro::Task<> {
            const QDBusMessage call = QDBusMessage::createMethodCall(
                registry(), kManager, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                QStringLiteral("GetManagedObjects"));
            const QDBusMessage answer = co_await DBusCall::reply(bus, call, kAnswerWithinMs);
            if (!self) co_return;
            self->m_reading = false;
            const bool answered =
                answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty();
            if (answered) {
                // The whole table is replaced, so sources missing from the reply are dropped.
                self->m_sources.clear();
                const QDBusArgument all = answer.arguments().first().value<QDBusArgument>();
                all.beginMap();
                while (!all.atEnd()) {
                    QDBusObjectPath path;
                    all.beginMapEntry();
                    all >> path;
                    const auto interfaces = interfacesOf(all);
                    all.endMapEntry();
                    // An object without the Source interface gets an empty map, which `take` skips
                    // because it has no UID.
                    self->take(path.path(), interfaces.value(kSourceInterface));
                }
                all.endMap();
            } else {
                qInfo() << "Evolution Data Server não respondeu:" << answer.errorMessage();
            }
            // A registry that answered once and then failed keeps what it showed.
            if (self->m_answered != true) self->m_answered = answered;
            for (auto& waiter : std::exchange(self->m_waiters, {}))
                waiter.resolve(answered);
            // Watchers hear of a failed read too, since availability and authorization may just
            // have left the unknown state.
            self->changed();
        }(self, m_bus),
        QStringLiteral("Contas do Evolution Data Server"));
}

void EdsRegistryAccounts::take(const QString& path, const QVariantMap& properties) {
    const QString uid = plain(properties.value(QStringLiteral("UID"))).toString();
    const QString data = plain(properties.value(QStringLiteral("Data"))).toString();
    if (uid.isEmpty()) return;
    // A path that is already known has its entry replaced.
    m_sources.insert(path, EdsSourceData::parse(uid, data, QLocale::system().name()));
}

void EdsRegistryAccounts::added(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    // A signal that lacks the object path or its interfaces is ignored.
    if (arguments.size() < 2) return;
    const QString path = arguments[0].value<QDBusObjectPath>().path();
    const auto interfaces = interfacesOf(arguments[1].value<QDBusArgument>());
    if (!interfaces.contains(kSourceInterface)) return;
    take(path, interfaces.value(kSourceInterface));
    changed();
}

void EdsRegistryAccounts::removed(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    if (arguments.size() < 2) return;
    const QString path = arguments[0].value<QDBusObjectPath>().path();
    // Only losing the Source interface removes an entry, and watchers are told only when an entry
    // was actually removed.
    if (!arguments[1].toStringList().contains(kSourceInterface)) return;
    if (m_sources.remove(path)) changed();
}

void EdsRegistryAccounts::propertiesChanged(const QDBusMessage& message) {
    const auto arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != kSourceInterface) return;
    const auto it = m_sources.find(message.path());
    if (it == m_sources.end()) return;
    const QVariantMap properties = mapOf(arguments[1]);
    // Only Data is reparsed; the UID stays as it was first read.
    if (!properties.contains(QStringLiteral("Data"))) return;
    *it = EdsSourceData::parse(it->uid, plain(properties.value(QStringLiteral("Data"))).toString(),
                               QLocale::system().name());
    changed();
}

std::vector<CalendarAccounts::Source> EdsRegistryAccounts::sources() {
    std::vector<Source> out;
    for (const auto& account : m_sources) {
        // Only collection (account) sources count, and only when they and every source above them
        // are enabled.
        if (!account.collection || !enabledAll(m_sources, account)) continue;
        Source s;
        const QString backend = account.backend.toLower();
        // For example, "EWS" lowers to "ews", and a backend starting with "exchange" also counts,
        // so both show as Exchange; any other backend shows as CalDAV.
        s.type = backend == u"ews" || backend.startsWith(u"exchange") ? Source::Type::exchange
                                                                      : Source::Type::calDAV;
        s.title = account.name;
        s.backend = account.backend;
        for (const auto& calendar : m_sources)
            if (calendar.calendar && calendar.parent == account.uid)
                s.calendarTitles.append(calendar.name);
        out.push_back(std::move(s));
    }
    return out;
}

void EdsRegistryAccounts::watch(std::function<void()> changed) {
    // Watchers are kept for the object's life and each is called on every change.
    m_watchers.push_back(std::move(changed));
}

void EdsRegistryAccounts::changed() {
    for (const auto& watcher : m_watchers)
        watcher();
}

} // namespace nolvea

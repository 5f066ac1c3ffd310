/*
 * Sends a text through KDE Connect's daemon in four awaited D-Bus steps. It lists the paired
 * phones in reach and takes the first whose SMS plugin answers true. It then introspects that
 * phone's SMS object to learn which `sendSms` it declares, and calls it with arguments shaped to
 * match. Failures become `PersonalDataError` kinds: no daemon, no phone, or a refusal carrying the
 * daemon's message. `SmsAddress` is registered as a D-Bus structure so it can be marshalled inside
 * those arguments.
 */
#include "platform/linux/personal/KdeConnectMessages.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/DBusCall.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QXmlStreamReader>

namespace nolvea {

namespace {

const QString kService = QStringLiteral("org.kde.kdeconnect");
const QString kDevices = QStringLiteral("/modules/kdeconnect/devices/");
const QString kSmsPlugin = QStringLiteral("kdeconnect_sms");

// One addressee as the daemon's SMS object takes it: a structure of one string.
struct SmsAddress {
    QString address;
};

// Marshalled as a structure holding one string, "(s)".
QDBusArgument& operator<<(QDBusArgument& out, const SmsAddress& a) {
    out.beginStructure();
    out << a.address;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SmsAddress& a) {
    in.beginStructure();
    in >> a.address;
    in.endStructure();
    return in;
}

} // namespace

} // namespace nolvea

// These declarations are kept outside every namespace, which is why the nolvea namespace is closed
// just above.
Q_DECLARE_METATYPE(nolvea::SmsAddress)
Q_DECLARE_METATYPE(QList<nolvea::SmsAddress>)

namespace nolvea {

namespace {

using Kind = PersonalDataError::Kind;

// The ways the daemon has taken a message over the years, newest first: addresses as variants
// of a structure and attachments; the addresses in one variant; a number and the text.
enum class Form { addressesAndAttachments, addressVariant, numberAndText, unknown };

// The form the SMS object declares, from its introspection.
Form formOf(const QString& introspection) {
    // Holds the input-argument signature of each `sendSms` found in the SMS interface.
    QStringList seen;
    QXmlStreamReader xml(introspection);
    bool inSms = false;
    bool inSend = false;
    QString signature;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"interface")
                inSms =
                    attributes.value(QStringLiteral("name")) == u"org.kde.kdeconnect.device.sms";
            else if (inSms && name == u"method" &&
                     attributes.value(QStringLiteral("name")) == u"sendSms")
                inSend = true, signature.clear();
            else if (inSend && name == u"arg" &&
                     attributes.value(QStringLiteral("direction")) != u"out")
                signature += attributes.value(QStringLiteral("type"));
        } else if (token == QXmlStreamReader::EndElement) {
            // On a method's end tag its collected input signature is kept, and any later `arg`
            // elements are ignored.
            if (name == u"method" && inSend) inSend = false, seen << signature;
            if (name == u"interface") inSms = false;
        }
    }
    // Newest form first, so when several signatures are declared the newest one known wins.
    if (seen.contains(u"avsav")) return Form::addressesAndAttachments;
    if (seen.contains(u"vs") || seen.contains(u"vsx")) return Form::addressVariant;
    if (seen.contains(u"ss")) return Form::numberAndText;
    // Reached as well when the introspection text holds no SMS interface at all.
    return Form::unknown;
}

// Every call goes to the daemon's service; Introspect passes no arguments, so the list defaults to
// empty.
QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, interface, method);
    m.setArguments(arguments);
    return m;
}

// No daemon on the bus (none installed, or it does not start).
bool noDaemon(const QDBusMessage& answer) {
    // These errors mean no daemon answered, whether because there is no owner, activation failed,
    // or there was no reply or connection; any other error is taken as a refusal.
    const QString name = answer.errorName();
    return name == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
           name == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
           name == u"org.freedesktop.DBus.Error.Spawn.ChildExited" ||
           name.startsWith(u"org.freedesktop.DBus.Error.Spawn.") ||
           name == u"org.freedesktop.DBus.Error.NoReply" ||
           name == u"org.freedesktop.DBus.Error.Disconnected";
}

} // namespace

KdeConnectMessages::KdeConnectMessages(QDBusConnection bus)
    : m_bus(std::move(bus)) {
    // Needed before any `QVariant` holding an `SmsAddress` or a list of them can be marshalled in
    // `send`.
    qDBusRegisterMetaType<SmsAddress>();
    qDBusRegisterMetaType<QList<SmsAddress>>();
}

QCoro::Task<void> KdeConnectMessages::send(QString to, QString text) {
    // A bus that is not connected fails at once, before any call is made.
    if (!m_bus.isConnected()) throw PersonalDataError(Kind::noMessageService);
    // Each call is built before it is awaited: g++ 12 mishandles braced lists inside a
    // co_await expression. First the paired phones in reach.
    const QDBusMessage devicesCall =
        call(QStringLiteral("/modules/kdeconnect"), QStringLiteral("org.kde.kdeconnect.daemon"),
             QStringLiteral("devices"), QVariantList{true, true});
    const QDBusMessage listed = co_await DBusCall::reply(m_bus, devicesCall);
    if (listed.type() == QDBusMessage::ErrorMessage) {
        if (noDaemon(listed)) throw PersonalDataError(Kind::noMessageService);
        throw PersonalDataError(Kind::messageRefused, listed.errorMessage());
    }
    // A missing or non-list first argument gives an empty list, which ends in `noPhone`.
    const QStringList devices = listed.arguments().value(0).toStringList();
    QString phone;
    for (const QString& id : devices) {
        const QDBusMessage pluginCall =
            call(kDevices + id, QStringLiteral("org.kde.kdeconnect.device"),
                 QStringLiteral("hasPlugin"), QVariantList{kSmsPlugin});
        // A device whose `hasPlugin` fails or answers false is skipped, not treated as an error.
        const QDBusMessage has = co_await DBusCall::reply(m_bus, pluginCall);
        if (has.type() == QDBusMessage::ReplyMessage && has.arguments().value(0).toBool()) {
            phone = id;
            break;
        }
    }
    if (phone.isEmpty()) throw PersonalDataError(Kind::noPhone);

    // For a device id "abc" this is "/modules/kdeconnect/devices/abc/sms".
    const QString sms = kDevices + phone + QStringLiteral("/sms");
    const QDBusMessage introspectCall = call(
        sms, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage described = co_await DBusCall::reply(m_bus, introspectCall);
    // A failed introspection is not fatal: it gives `unknown`, and the oldest form is tried.
    const Form form = described.type() == QDBusMessage::ReplyMessage
                          ? formOf(described.arguments().value(0).toString())
                          : Form::unknown;
    QVariantList arguments;
    switch (form) {
    case Form::addressesAndAttachments:
        // A one-element list of addresses, the text, and an empty list of attachments.
        arguments = {QVariantList{QVariant::fromValue(SmsAddress{to})}, text, QVariantList{}};
        break;
    case Form::addressVariant:
        // The address list is wrapped in a `QDBusVariant` so it travels as a single "v".
        arguments = {QVariant::fromValue(
                         QDBusVariant(QVariant::fromValue(QList<SmsAddress>{SmsAddress{to}}))),
                     text};
        break;
    case Form::numberAndText:
    // Without a known form, the number and the text are sent as two plain strings.
    case Form::unknown:
        arguments = {to, text};
        break;
    }
    const QDBusMessage sendCall = call(sms, QStringLiteral("org.kde.kdeconnect.device.sms"),
                                       QStringLiteral("sendSms"), arguments);
    const QDBusMessage sent = co_await DBusCall::reply(m_bus, sendCall);
    // Any error at this step is reported as a refusal, the daemon's absence included.
    if (sent.type() == QDBusMessage::ErrorMessage)
        throw PersonalDataError(Kind::messageRefused, sent.errorMessage());
}

} // namespace nolvea

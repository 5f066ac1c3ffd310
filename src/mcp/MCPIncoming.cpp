/*
 * Turns one line from an MCP server into an MCPIncoming. A message with a method and an id becomes
 * a server request. A message without a method is a reply to one of the client's own calls,
 * matched by its id's number and marked as an error or a result. Any line it cannot place comes
 * back as a default-constructed MCPIncoming.
 */
#include "mcp/MCPIncoming.h"

#include "support/PeerText.h"

namespace nolvea {

namespace {

std::optional<QString> textAt(const JSONValue& v, const QString& key) {
    // Gives nothing both when the key is absent and when stringValue() gives nothing for the
    // member.
    if (const JSONValue* m = v.member(key)) return m->stringValue();
    return std::nullopt;
}

} // namespace

MCPIncoming MCPIncoming::read(const QByteArray& line) {
    MCPIncoming incoming;
    if (line.trimmed().isEmpty()) return incoming;
    const std::optional<JSONValue> parsed = JSONValue::parse(line);
    if (!parsed || !parsed->isObject()) return incoming;
    const JSONValue& message = *parsed;

    const JSONValue* id = message.member(QStringLiteral("id"));
    if (const auto method = textAt(message, QStringLiteral("method"))) {
        if (!id) return incoming; // a notification needs nothing
        incoming.kind = Kind::serverRequest;
        incoming.method = *method;
        incoming.id = *id;
        return incoming;
    }
    if (!id) return incoming;
    // A reply is matched only by a whole-number id: an id text such as "abc" leaves ok false, and
    // the line is dropped.
    const auto idText = id->stringValue();
    bool ok = false;
    const qint64 number = idText ? idText->toLongLong(&ok) : 0;
    if (!ok) return incoming;
    incoming.number = number;

    // An error member wins over any result. Its message is cut by PeerText::cut, and a missing
    // message becomes the fixed Portuguese text.
    if (const JSONValue* error = message.member(QStringLiteral("error"))) {
        incoming.kind = Kind::error;
        incoming.message = PeerText::cut(textAt(*error, QStringLiteral("message"))
                                             .value_or(QStringLiteral("Erro do servidor MCP.")));
        return incoming;
    }
    // A reply with no result member still counts as a result, with result left unset.
    incoming.kind = Kind::result;
    if (const JSONValue* result = message.member(QStringLiteral("result")))
        incoming.result = *result;
    return incoming;
}

} // namespace nolvea

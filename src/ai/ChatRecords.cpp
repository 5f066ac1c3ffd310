// JSON forms of the chat records: the OpenAI-compatible chat format.
#include "ai/ChatMessage.h"
#include "ai/ContentPart.h"
#include "ai/JSONFields.h"
#include "ai/MessageContent.h"
#include "ai/ToolCall.h"
#include "ai/ToolSpec.h"

#include <QStringList>

namespace nolvea {

namespace jf = jsonfields;

// ContentPart

JSONValue ContentPart::toJSON() const {
    // "type" is always written. "text" and "image_url" appear only when set, and the image is
    // nested as an object holding "url".
    JSONValue::Object o{{QStringLiteral("type"), type}};
    if (text) o.emplace(QStringLiteral("text"), *text);
    if (imageURL)
        o.emplace(QStringLiteral("image_url"),
                  JSONValue::object({{QStringLiteral("url"), imageURL->url}}));
    return o;
}

// `path` names where the value sits, for the `jf` error reports. A present "image_url" must be an
// object with a "url" string, and its errors are reported under `path` joined with "image_url".
ContentPart ContentPart::fromJSON(const JSONValue& value, const QString& path) {
    jf::object(value, path);
    ContentPart part;
    part.type = jf::requiredString(value, QStringLiteral("type"), path);
    part.text = jf::optionalString(value, QStringLiteral("text"), path);
    if (const JSONValue* image = jf::optional(value, QStringLiteral("image_url"))) {
        const QString imagePath = jf::join(path, QStringLiteral("image_url"));
        jf::object(*image, imagePath);
        part.imageURL = ImageURL{jf::requiredString(*image, QStringLiteral("url"), imagePath)};
    }
    return part;
}

// MessageContent

std::optional<QString> MessageContent::asText() const {
    // Returns nothing when the content holds parts.
    if (auto* s = std::get_if<QString>(&m_value)) return *s;
    return std::nullopt;
}

const std::vector<ContentPart>& MessageContent::asParts() const& {
    // A function-local static empty vector lets text content still return a reference that stays
    // valid after the call.
    static const std::vector<ContentPart> none;
    if (auto* p = std::get_if<std::vector<ContentPart>>(&m_value)) return *p;
    return none;
}

JSONValue MessageContent::toJSON() const {
    // Text content is written as a bare string and parts as an array: the two shapes the "content"
    // field may take.
    if (auto* s = std::get_if<QString>(&m_value)) return *s;
    JSONValue::Array items;
    for (const auto& part : asParts())
        items.push_back(part.toJSON());
    return items;
}

MessageContent MessageContent::fromJSON(const JSONValue& value, const QString& path) {
    // A JSON string is read as text. Anything else must be an array, and each element is decoded
    // with its index added to the path by `jf::index`, so errors point at the failing part.
    if (auto s = value.asString()) return text(*s);
    const auto& items = jf::array(value, path);
    std::vector<ContentPart> result;
    result.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        result.push_back(ContentPart::fromJSON(items[i], jf::index(path, qsizetype(i))));
    return parts(std::move(result));
}

// ToolCall

JSONValue ToolCall::toJSON() const {
    // "arguments" is written as the string it is held as, not as a nested JSON object.
    return JSONValue::object({
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), type},
        {QStringLiteral("function"),
         JSONValue::object({{QStringLiteral("name"), function.name},
                            {QStringLiteral("arguments"), function.arguments}})},
    });
}

// "id", "type", "function.name" and "function.arguments" are all required; a missing one is
// reported at the path, or at the path joined with "function".
ToolCall ToolCall::fromJSON(const JSONValue& value, const QString& path) {
    jf::object(value, path);
    ToolCall call;
    call.id = jf::requiredString(value, QStringLiteral("id"), path);
    call.type = jf::requiredString(value, QStringLiteral("type"), path);
    const QString fnPath = jf::join(path, QStringLiteral("function"));
    const JSONValue& fn = jf::required(value, QStringLiteral("function"), path);
    jf::object(fn, fnPath);
    call.function.name = jf::requiredString(fn, QStringLiteral("name"), fnPath);
    call.function.arguments = jf::requiredString(fn, QStringLiteral("arguments"), fnPath);
    return call;
}

// ToolSpec

JSONValue ToolSpec::toJSON() const {
    // "parameters" is written as the `JSONValue` it already is, so the schema passes through
    // unchanged.
    return JSONValue::object({
        {QStringLiteral("type"), type},
        {QStringLiteral("function"),
         JSONValue::object({{QStringLiteral("name"), function.name},
                            {QStringLiteral("description"), function.description},
                            {QStringLiteral("parameters"), function.parameters}})},
    });
}

// ChatMessage

ChatMessage ChatMessage::ofText(const QString& role, const QString& text) {
    // Only role and content are set; tool calls and the call id stay empty.
    return {.role = role, .content = MessageContent::text(text)};
}

// No content gives "", and text content is returned as is. For parts, only those with text are
// kept, joined by newlines, so images are skipped: [text "a", image, text "b"] gives "a\nb".
QString ChatMessage::text() const {
    if (!content) return {};
    if (auto s = content->asText()) return *s;
    QStringList texts;
    for (const auto& part : content->asParts())
        if (part.text) texts.append(*part.text);
    return texts.join(u'\n');
}

JSONValue ChatMessage::toJSON() const {
    // Only "role" is always present. "content", "tool_calls" and "tool_call_id" are written only
    // when set, so an empty optional is left out rather than written as null.
    JSONValue::Object o{{QStringLiteral("role"), role}};
    if (content) o.emplace(QStringLiteral("content"), content->toJSON());
    if (toolCalls) {
        JSONValue::Array calls;
        for (const auto& call : *toolCalls)
            calls.push_back(call.toJSON());
        o.emplace(QStringLiteral("tool_calls"), std::move(calls));
    }
    if (toolCallID) o.emplace(QStringLiteral("tool_call_id"), *toolCallID);
    return o;
}

// The whole conversation as one array, in message order.
JSONValue ChatMessage::toJSON(const std::vector<ChatMessage>& messages) {
    JSONValue::Array items;
    items.reserve(messages.size());
    for (const auto& m : messages)
        items.push_back(m.toJSON());
    return items;
}

// Mirror of `toJSON`. An absent "content" leaves the content empty, and "tool_calls", when
// present, must be an array whose elements are decoded with indexed paths.
ChatMessage ChatMessage::fromJSON(const JSONValue& value, const QString& path) {
    jf::object(value, path);
    ChatMessage message;
    message.role = jf::requiredString(value, QStringLiteral("role"), path);
    if (const JSONValue* c = jf::optional(value, QStringLiteral("content")))
        message.content = MessageContent::fromJSON(*c, jf::join(path, QStringLiteral("content")));
    if (const JSONValue* calls = jf::optional(value, QStringLiteral("tool_calls"))) {
        const QString callsPath = jf::join(path, QStringLiteral("tool_calls"));
        const auto& items = jf::array(*calls, callsPath);
        std::vector<ToolCall> decoded;
        decoded.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            decoded.push_back(ToolCall::fromJSON(items[i], jf::index(callsPath, qsizetype(i))));
        message.toolCalls = std::move(decoded);
    }
    // An absent "tool_call_id" leaves it unset; a present one must be a string.
    message.toolCallID = jf::optionalString(value, QStringLiteral("tool_call_id"), path);
    return message;
}

} // namespace nolvea

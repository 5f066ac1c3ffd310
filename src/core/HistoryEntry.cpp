/*
 * Turns history entries into JSON objects and back. Dates are written in UTC to the second with a
 * "Z", the id is uppercase without braces, and the kind is its raw value. "pasted" is written only
 * when it is false. `fromJSON` refuses the whole entry if any required field is missing, not a
 * string or malformed, or if "pasted" is present but not a boolean.
 */
#include "core/HistoryEntry.h"

#include "support/Clock.h"

#include <QRegularExpression>

namespace nolvea {

namespace {

QString isoDate(const QDateTime& date) {
    // The format has no fraction, so milliseconds are dropped. `parseDate` does the same, so a
    // written date reads back equal.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Internet date-time: "Z" or an offset; fractions of a second are accepted and dropped.
std::optional<QDateTime> parseDate(const QString& text) {
    // The pattern fixes the exact form before Qt parses it. Text without seconds or without "Z" or
    // an offset is refused here.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    // Tried with milliseconds first, then without, for text that has no fraction.
    QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(text, Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    d = d.toUTC();
    // Drops the fraction of a second, so a read date equals the one `isoDate` would write for it.
    d.setTime(QTime(d.time().hour(), d.time().minute(), d.time().second()));
    return d;
}

} // namespace

HistoryEntry HistoryEntry::make(Kind kind, QString appName, QString transcript, QString output) {
    HistoryEntry e;
    e.date = Clock::shared().now();
    e.kind = kind;
    e.appName = std::move(appName);
    e.transcript = std::move(transcript);
    e.output = std::move(output);
    return e;
}

JSONValue HistoryEntry::toJSON() const {
    JSONValue::Object out{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("date"), isoDate(date)},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("appName"), appName},
        {QStringLiteral("transcript"), transcript},
        {QStringLiteral("output"), output},
    };
    // When "pasted" is true nothing is written, and `fromJSON` then keeps the field's initial
    // value.
    if (!pasted) out.insert({QStringLiteral("pasted"), false});
    return out;
}

std::optional<HistoryEntry> HistoryEntry::fromJSON(const JSONValue& json) {
    const auto text = [&](const char* key) {
        // A missing key is looked up as an empty `JSONValue`, so missing and non-string values are
        // handled the same way.
        return json[QString::fromLatin1(key)].value_or(JSONValue()).asString();
    };
    const auto id = text("id"), date = text("date"), kind = text("kind"), app = text("appName"),
               transcript = text("transcript"), output = text("output");
    if (!id || !date || !kind || !app || !transcript || !output) return std::nullopt;
    HistoryEntry e;
    e.id = QUuid::fromString(*id);
    // Only the 36-character form passes. A braced id, which `QUuid` would also parse, is refused
    // here.
    if (e.id.isNull() || id->size() != 36) return std::nullopt;
    const auto when = parseDate(*date);
    const auto k = fromRawValue<Kind>(*kind);
    if (!when || !k) return std::nullopt;
    e.date = *when;
    e.kind = *k;
    e.appName = *app;
    e.transcript = *transcript;
    e.output = *output;
    if (const auto pasted = json[QStringLiteral("pasted")]) {
        const auto flag = pasted->asBool();
        // This checks that the value is a boolean, not whether it is true. Any other JSON type
        // refuses the whole entry.
        if (!flag) return std::nullopt;
        e.pasted = *flag;
    }
    return e;
}

} // namespace nolvea

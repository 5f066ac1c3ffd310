/*
 * Encodes and parses the message of a later start. encode writes the count line, then each
 * argument as a UTF-8 line, within the caps. read checks a connection's growing buffer: incomplete
 * until every counted line has ended, whole when the bytes end exactly there, and malformed
 * otherwise.
 */
#include "app/InstanceMessage.h"

#include <QStringDecoder>

namespace nolvea::InstanceMessage {

namespace {

using State = Reading::State;

// The count line: one or two digits, never a sign or a long run that could overflow.
constexpr qsizetype kMaxCountDigits = 2;

} // namespace

std::optional<QByteArray> encode(const QStringList& arguments) {
    if (arguments.size() > kMaxArguments) return std::nullopt;
    QByteArray out = QByteArray::number(arguments.size()) + '\n';
    // A copy per argument, so replacing its line feeds leaves the caller's list as it was.
    for (QString a : arguments) {
        out += a.replace(u'\n', u' ').toUtf8() + '\n';
        if (out.size() > kMaxBytes) return std::nullopt;
    }
    return out;
}

Reading read(QByteArrayView data) {
    if (data.size() > kMaxBytes) return {State::malformed, {}};
    const qsizetype countEnd = data.indexOf('\n');
    const QByteArrayView countText = countEnd < 0 ? data : data.first(countEnd);
    if (countText.size() > kMaxCountDigits) return {State::malformed, {}};
    for (const char c : countText)
        if (c < '0' || c > '9') return {State::malformed, {}};
    // Only digits so far and no line feed yet, as with "1": the count may still grow, so more is
    // awaited.
    if (countEnd < 0) return {};
    if (countText.isEmpty()) return {State::malformed, {}};
    qsizetype count = 0;
    for (const char c : countText)
        count = count * 10 + (c - '0');
    if (count > kMaxArguments) return {State::malformed, {}};

    Reading reading{State::whole, {}};
    qsizetype at = countEnd + 1;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype end = data.indexOf('\n', at);
        // "2\na\nb" has no end for its second line yet, so it is still incomplete.
        if (end < 0) return {};
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        reading.arguments << QString(utf8(data.sliced(at, end - at)));
        if (utf8.hasError()) return {State::malformed, {}};
        at = end + 1;
    }
    // "1\na\nx" holds bytes past the whole message, so it is malformed.
    if (at != data.size()) return {State::malformed, {}};
    return reading;
}

} // namespace nolvea::InstanceMessage

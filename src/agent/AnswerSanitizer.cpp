#include "agent/AnswerSanitizer.h"

#include "support/Graphemes.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace nolvea::AnswerSanitizer {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

QRegularExpression rx(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::UseUnicodePropertiesOption);
}

QRegularExpression rx(const char* pattern) {
    return rx(QString::fromUtf8(pattern));
}

// A parenthesis that holds ids alone ("(ID 1234, message-id <a@b.com>)"): it goes whole, so
// neither of its ends stays behind.
QRegularExpression idsInParentheses() {
    const QString id = QStringLiteral(
        R"((?:message|thread|msg)?[-_ ]?ids?\s*[:#=]?\s*(?:<[^<>\s]+>|[A-Za-z0-9_\-]*\d[A-Za-z0-9_\-]{3,}))");
    return rx(QStringLiteral(R"(\(\s*)") + id + QStringLiteral(R"((?:\s*[,;]\s*)") + id +
              QStringLiteral(R"()*\s*\))"));
}

const std::array<Rule, 11>& rules() {
    static const std::array<Rule, 11> all{{
        // "link: https://…", "web link: http://…"
        {rx(R"(\b(?:web\s+)?link\s*:\s*https?://\S+)"), QStringLiteral(" ")},
        // Web mail, Docs and Drive links, optionally in parentheses.
        {rx(R"(\(?\s*https?://(?:mail|docs|drive)\.google\.com/\S+\s*\)?)"), QStringLiteral(" ")},
        {idsInParentheses(), QStringLiteral(" ")},
        // "Message-ID <a@b.com>"
        {rx(R"((?:[,;]\s*)?\b(?:message|msg)[-_ ]?id\s*[:#=]?\s*<[^<>\s]+>)"), QStringLiteral(" ")},
        // "message id: 18c2f…", "thread-id=abc123", "(ID: 1a2b3c4d)"
        {rx(R"(\(?\b(?:message|thread|msg)?[-_ ]?ids?\s*[:#=]?\s*[A-Za-z0-9_\-]*\d[A-Za-z0-9_\-]{3,}\)?)"),
         QStringLiteral(" ")},
        {rx(R"(\b[0-9a-f]{16,}\b)"), QStringLiteral(" ")},
        // A label left alone on its line.
        {rx(R"((?im)^\s*[-•]?\s*(?:link|web link|id)\s*:\s*$\n?)"), QString()},
        {rx(R"(\(\s*\))"), QString()},
        {rx(R"([ \t]{2,})"), QStringLiteral(" ")},
        {rx(R"( +([,.;:]))"), QStringLiteral("\\1")},
        {rx(R"((?m) +$)"), QString()},
    }};
    return all;
}

// More than this many code units is not looked at: the rules and the cut then cost no more
// for a huge answer than for a long one.
constexpr qsizetype kUnitsLooked = kMaxCharacters * 16;

// The first `kMaxCharacters` characters and "…"; all of it when shorter and not `cutAlready`
// (then its end may split a character, and its last one goes).
QString capped(const QString& text, bool cutAlready) {
    if (!cutAlready && text.size() <= kMaxCharacters) return text;
    const qsizetype whole = Graphemes::count(text);
    if (!cutAlready && whole <= kMaxCharacters) return text;
    const qsizetype kept = std::min(cutAlready ? whole - 1 : whole, kMaxCharacters);
    return Graphemes::first(text, kept).trimmed() + QStringLiteral("…");
}

} // namespace

QString clean(const QString& text) {
    const bool huge = text.size() > kUnitsLooked;
    QString result = huge ? text.left(kUnitsLooked) : text;
    for (const auto& rule : rules())
        result.replace(rule.pattern, rule.replacement);
    return capped(result.trimmed(), huge);
}

} // namespace nolvea::AnswerSanitizer

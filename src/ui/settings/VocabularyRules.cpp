/*
 * Normalises and edits the vocabulary word list, always returning a new list instead of changing
 * the one passed in.
 */
#include "ui/settings/VocabularyRules.h"

namespace nolvea::VocabularyRules {

namespace {
bool isBlank(QChar c) {
    // Space, tab and any Unicode space separator, such as the no-break space, count as blank; line
    // breaks are in no such category, so trimming keeps them.
    return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
}
} // namespace

QString trimmed(const QString& typed) {
    qsizetype start = 0;
    qsizetype end = typed.size();
    while (start < end && isBlank(typed[start]))
        ++start;
    while (end > start && isBlank(typed[end - 1]))
        --end;
    return typed.mid(start, end - start);
}

std::optional<QStringList> adding(const QStringList& list, const QString& typed) {
    const QString term = trimmed(typed);
    // The duplicate check runs on the trimmed term, so "  foo " is refused when "foo" is already
    // listed.
    if (term.isEmpty() || list.contains(term, Qt::CaseSensitive)) return std::nullopt;
    QStringList out = list;
    out.append(term);
    return out;
}

QStringList removing(const QStringList& list, const QString& word) {
    QStringList out;
    for (const QString& w : list)
        if (w != word) out.append(w);
    return out;
}

} // namespace nolvea::VocabularyRules

/*
 * Matches a typed query against a person's name loosely: both are folded by dropping non-spacing
 * marks and case, then split into words at whitespace and at runs of commas, periods and
 * semicolons. Every query word must begin some name word, so "jo sil" matches "João da Silva".
 */
#include "support/PersonName.h"

#include <QRegularExpression>

#include <algorithm>

namespace nolvea::PersonName {

QString folded(const QString& text) {
    QString out;
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded();
}

QStringList words(const QString& text) {
    static const QRegularExpression between(QStringLiteral("[,.;]+"));
    QStringList out;
    const QString spaced = folded(text).simplified(); // any space, one at a time
    for (const QString& word : spaced.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList pieces = word.split(between, Qt::SkipEmptyParts);
        // A word made only of separators, such as "...", is kept whole rather than dropped.
        if (pieces.isEmpty())
            out << word;
        else
            out << pieces;
    }
    return out;
}

bool matches(const QString& name, const QString& query) {
    const QStringList wanted = words(query);
    // An empty or blank query matches no name.
    if (wanted.isEmpty()) return false;
    const QStringList have = words(name);
    return std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) {
        return std::any_of(have.begin(), have.end(),
                           [&](const QString& h) { return h.startsWith(w); });
    });
}

} // namespace nolvea::PersonName

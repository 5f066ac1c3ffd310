#pragma once

#include <QString>
#include <QStringList>

// How a name typed or spoken finds a person's name: word by word, case and accents aside.
namespace nolvea::PersonName {

// Lower case without accents.
QString folded(const QString& text);
// The folded words of a name, split at spaces and at the punctuation between words ("Silva,
// Ana", "J.Silva"). A word made of that punctuation alone (a name such as ".") stays a word.
QStringList words(const QString& text);
// Whether every word of `query` begins a word of `name`; an empty query finds nothing.
bool matches(const QString& name, const QString& query);

} // namespace nolvea::PersonName

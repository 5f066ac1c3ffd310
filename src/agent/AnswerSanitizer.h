#pragma once

#include <QString>

// Cleans an answer before it is shown and spoken: links, message and thread identifiers and
// long hexadecimal codes copied from tool results go, and the spacing they leave is tidied.
// An answer longer than anyone reads or listens to is cut, with "…".
namespace nolvea::AnswerSanitizer {

inline constexpr qsizetype kMaxCharacters = 6000;

QString clean(const QString& text);

} // namespace nolvea::AnswerSanitizer

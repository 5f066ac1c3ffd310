#pragma once

#include <QByteArray>
#include <QString>

// What another program says (an error over D-Bus, a child's standard error, a server's error
// body) cut to what a person can read, where it comes in: a megabyte of it costs nothing in a
// label, the log or the model.
namespace nolvea::PeerText {

// Enough for a few lines of a card, and the model gains nothing from more.
inline constexpr qsizetype kCharacters = 300;

// The first `kCharacters` characters, cut on a character's boundary, with "…" when cut.
QString cut(const QString& text);
// The same of UTF-8 bytes, of which only what can be kept is decoded.
QString fromUtf8(const QByteArray& bytes);

} // namespace nolvea::PeerText

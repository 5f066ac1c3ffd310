#include "support/PeerText.h"

#include "support/Graphemes.h"

namespace nolvea::PeerText {

namespace {

constexpr QChar kReplacement{0xFFFD};

// A character takes at most four bytes; a few more per character leave room for the marks
// that join the one before.
constexpr qsizetype kDecodedBytes = kCharacters * 16;

QString ending(const QString& kept, bool cutShort) {
    return cutShort ? kept + QStringLiteral("…") : kept;
}

} // namespace

QString cut(const QString& text) {
    const QString kept = Graphemes::first(text, kCharacters);
    return ending(kept, kept.size() < text.size());
}

QString fromUtf8(const QByteArray& bytes) {
    if (bytes.size() <= kDecodedBytes) return cut(QString::fromUtf8(bytes));
    QString decoded = QString::fromUtf8(bytes.left(kDecodedBytes));
    // The bytes may have ended inside a character.
    while (decoded.endsWith(kReplacement))
        decoded.chop(1);
    return ending(Graphemes::first(decoded, kCharacters), true);
}

} // namespace nolvea::PeerText

// Cuts of another program's text: on a character's boundary however the characters are built,
// and reading no more of a long text than what is kept.
#include "support/Graphemes.h"
#include "support/PeerText.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The first `n` characters as the whole text's boundaries place them.
QString firstByWholeText(const QString& text, qsizetype n) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype pos = 0;
    for (qsizetype seen = 0; seen < n; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        pos = next;
    }
    return text.left(pos);
}

QString repeated(const QString& unit, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

} // namespace

TEST(Graphemes, TheFirstCharactersEndOnABoundaryOfTheWholeText) {
    const QString marks = repeated(QStringLiteral("\u0301"), 40);
    const struct {
        const char* name;
        QString text;
        qsizetype n;
        qsizetype units; // expected length of the cut
    } cases[] = {
        {"accents", repeated(QStringLiteral("e\u0301"), 500), 300, 600},
        {"marks longer than the window", repeated(QStringLiteral("a") + marks, 20), 3, 123},
        {"flags in pairs", repeated(QStringLiteral("🇧🇷"), 400), 301, 1204},
        {"a family joined by ZWJ", repeated(QStringLiteral("👩\u200D👩\u200D👧\u200D👦"), 200), 150,
         1650},
        {"a line break of two units", repeated(QStringLiteral("a\r\n"), 300), 201, 301},
        {"ascii", QString(5000, u'x'), 300, 300},
        {"shorter than the cut", QStringLiteral("e\u0301 ok"), 300, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cut = Graphemes::first(c.text, c.n);
        EXPECT_EQ(cut.size(), c.units);
        EXPECT_EQ(cut, firstByWholeText(c.text, c.n));
    }
}

TEST(PeerText, AnotherProgramsTextIsCutWithAMark) {
    const QString shortText = QStringLiteral("conexão recusada");
    EXPECT_EQ(PeerText::cut(shortText), shortText);
    EXPECT_EQ(PeerText::fromUtf8(shortText.toUtf8()), shortText);

    const QString exact = repeated(QStringLiteral("ç"), int(PeerText::kCharacters));
    EXPECT_EQ(PeerText::cut(exact), exact);

    // A megabyte, of characters of two and of three units each.
    const QString flood = repeated(QStringLiteral("ã🇧🇷"), 200000);
    const QString expected = firstByWholeText(flood, PeerText::kCharacters) + QStringLiteral("…");
    EXPECT_EQ(PeerText::cut(flood), expected);
    EXPECT_EQ(PeerText::fromUtf8(flood.toUtf8()), expected);

    // Bytes cut inside a character leave no replacement mark behind.
    const QByteArray accents = repeated(QStringLiteral("é"), 3000).toUtf8();
    for (const qsizetype dropped : {0, 1}) {
        const QString text = PeerText::fromUtf8(accents.left(accents.size() - dropped));
        EXPECT_EQ(text, repeated(QStringLiteral("é"), int(PeerText::kCharacters)) + u'…');
    }
    // Characters of many marks each: what is decoded ends inside one.
    const QByteArray marked =
        repeated(QStringLiteral("a") + repeated(QStringLiteral("\u0301"), 10), 1000).toUtf8();
    const QString kept = PeerText::fromUtf8(marked);
    EXPECT_TRUE(kept.endsWith(u'…'));
    EXPECT_FALSE(kept.contains(QChar(0xFFFD)));
    EXPECT_TRUE(marked.startsWith(kept.chopped(1).toUtf8()));
}

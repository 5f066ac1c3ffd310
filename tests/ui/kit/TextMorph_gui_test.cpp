// A changing text morphs: words both texts start with glide to their new place, the rest fade
// across, and the label reports the new text from the first moment.
#include "support/FrameSteps.h"
#include "ui/kit/motion/MorphingLabel.h"
#include "ui/kit/motion/TextMorph.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The count is in UTF-16 units and stops after the last whole shared word and its space: "abre o
// ma" against "abre o mapa" gives 7 ("abre o "), not 9; "liga pra mãe" counts ã as one unit,
// giving 12.
TEST(TextMorph, SharedPrefixStopsAtAWordBoundary) {
    struct Case {
        const char* from;
        const char* to;
        int shared;
    };
    const Case cases[] = {
        {"abre o", "abre o mapa", 6},       // a word added
        {"abre o ma", "abre o mapa", 7},    // the last word still being heard changes
        {"abre o mapa", "abre o mapa", 11}, // nothing changed
        {"abre o mapa", "abre a porta", 5}, // a word in the middle changed
        {"", "abre", 0},
        {"abre", "", 0},
        {"manda", "mande um e-mail", 0}, // the first word changed
        {"liga pra mãe", "liga pra mãe agora", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMorph::sharedPrefix(QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                  c.shared)
            << c.from << " → " << c.to;
}

class Morph : public ::testing::Test {
protected:
    QFont font{QStringLiteral("DejaVu Sans"), 14};
    const Qt::Alignment centred = Qt::AlignCenter;

    // Every morph is laid out in a 300x60 box, centred, with the fixture's font.
    TextMorph morph(const QString& from, const QString& to) const {
        return TextMorph(from, to, font, 300, 60, centred);
    }
    // This is an exact equality on the opacity, so only pieces shown fully at exactly 1 (or
    // exactly the value asked for) are kept.
    static std::vector<QString> texts(const std::vector<TextMorph::Piece>& pieces, double opacity) {
        std::vector<QString> out;
        for (const auto& p : pieces)
            if (p.opacity == opacity) out.push_back(p.text);
        return out;
    }
};

TEST_F(Morph, EndsAreTheTwoTextsAsLaidOut) {
    const QString from = QStringLiteral("abre o ma"), to = QStringLiteral("abre o mapa agora");
    const TextMorph m = morph(from, to);
    const auto fromWords = TextMorph::layoutWords(from, font, 300, 60, centred);
    const auto toWords = TextMorph::layoutWords(to, font, 300, 60, centred);

    // This relies on the fully opaque pieces coming first, in word order, so start[i] lines up
    // with fromWords[i].
    const auto start = m.pieces(0);
    ASSERT_EQ(texts(start, 1), (std::vector<QString>{"abre", "o", "ma"}));
    for (std::size_t i = 0; i < fromWords.size(); ++i)
        EXPECT_EQ(start[i].origin, fromWords[i].origin);

    const auto end = m.pieces(1);
    ASSERT_EQ(texts(end, 1), (std::vector<QString>{"abre", "o", "mapa", "agora"}));
    for (std::size_t i = 0; i < toWords.size(); ++i)
        EXPECT_EQ(end[i].origin, toWords[i].origin);
}

TEST_F(Morph, KeptWordsGlideWhileChangedWordsFadeAcross) {
    // A centred line re-centres when a word arrives: the kept words move left.
    const TextMorph m = morph(QStringLiteral("abre o"), QStringLiteral("abre o mapa"));
    const auto before = m.pieces(0), half = m.pieces(0.5), after = m.pieces(1);
    ASSERT_EQ(half.size(), 3u);
    EXPECT_EQ(half[0].text, "abre");
    EXPECT_EQ(half[0].opacity, 1);
    EXPECT_LT(after[0].origin.x(), before[0].origin.x());
    // At half progress a kept word sits exactly midway between its two places, so its glide is
    // linear in progress.
    EXPECT_DOUBLE_EQ(half[0].origin.x(), (before[0].origin.x() + after[0].origin.x()) / 2);
    EXPECT_EQ(half[2].text, "mapa");
    EXPECT_GT(half[2].opacity, 0);
    EXPECT_LT(half[2].opacity, 0.5) << "new words arrive late, once the kept ones have moved";
    // At progress kOverlap the new word has no piece yet; only the two kept words are present.
    const auto early = m.pieces(TextMorph::kOverlap);
    EXPECT_EQ(early.size(), 2u) << "nothing new shows in the first part of the way";

    // A changed word leaves early: gone before the end, while the new one is not yet whole.
    const TextMorph change = morph(QStringLiteral("abre a porta"), QStringLiteral("abre o mapa"));
    // By 1 − kOverlap the changed words "a" and "porta" are gone, while "o" and "mapa" are still
    // fading in.
    const auto late = change.pieces(1 - TextMorph::kOverlap);
    EXPECT_EQ(texts(late, 1), (std::vector<QString>{"abre"}));
    EXPECT_EQ(late.size(), 3u) << "abre and the two arriving words";

    // A spring's overshoot moves words past their place but never fades beyond the ends.
    for (const auto& p : m.pieces(1.1))
        EXPECT_EQ(p.opacity, 1) << p.text.toStdString();
}

TEST_F(Morph, ALongTextWrapsAndEveryWordStaysInsideTheBox) {
    const QString to = QStringLiteral("manda um e-mail pro João dizendo que eu chego amanhã "
                                      "depois do almoço e que levo os documentos");
    // The 300x200 box leaves room for several lines.
    const auto words = TextMorph::layoutWords(to, font, 300, 200, centred);
    const QFontMetricsF fm(font);
    qreal lastY = words.front().origin.y();
    int lines = 1;
    for (const auto& w : words) {
        // A word's right edge is its origin plus the advance of its own substring; the limit
        // allows 0.5 px of rounding past 300.
        const qreal right = w.origin.x() + fm.horizontalAdvance(to.mid(w.start, w.length));
        EXPECT_GE(w.origin.x(), 0);
        EXPECT_LE(right, 300.5);
        // A new line is counted each time a word's y is greater than the last y seen.
        if (w.origin.y() > lastY) ++lines, lastY = w.origin.y();
    }
    EXPECT_GE(lines, 3);
}

class Label : public test::FrameSteps {
protected:
    // The label starts showing "abre o", centred and wrapping in 300x40, so each morph begins from
    // visible text.
    void SetUp() override {
        FrameSteps::SetUp();
        label.setAlignment(Qt::AlignCenter);
        label.setWordWrap(true);
        label.resize(300, 40);
        label.setText(QStringLiteral("abre o"));
        label.show();
    }

    MorphingLabel label;
};

TEST_F(Label, ReadsTheNewTextAtOnceAndSettlesIntoIt) {
    label.morphTo(QStringLiteral("abre o mapa"));
    // text() reports the target as soon as morphTo is called, before any frame has run.
    EXPECT_EQ(label.text(), "abre o mapa");
    EXPECT_TRUE(label.isMorphing());
    run(100);
    EXPECT_GT(label.progress(), 0);
    EXPECT_LT(label.progress(), 1);
    QImage mid(label.size(), QImage::Format_ARGB32);
    mid.fill(Qt::transparent);
    // A frame mid-morph is drawn onto a transparent image, and every pixel with any alpha counts
    // as ink.
    label.render(&mid);
    int inked = 0;
    for (int y = 0; y < mid.height(); ++y)
        for (int x = 0; x < mid.width(); ++x)
            inked += qAlpha(mid.pixel(x, y)) > 0;
    EXPECT_GT(inked, 50) << "the words are drawn mid-morph";
    run(2000);
    EXPECT_FALSE(label.isMorphing());
    EXPECT_EQ(label.progress(), 1);
}

// A morph is skipped in three cases: reduced motion, an empty starting text, and a hidden label.
TEST_F(Label, CutsWhenMotionIsReducedOrFromNothing) {
    FrameClock::shared().setReduceMotion(true);
    label.morphTo(QStringLiteral("abre o mapa"));
    EXPECT_FALSE(label.isMorphing());
    // Reduced motion is turned back off so the next two cases test only their own conditions.
    FrameClock::shared().setReduceMotion(false);

    label.setText(QString());
    label.morphTo(QStringLiteral("oi"));
    EXPECT_FALSE(label.isMorphing()) << "the first words simply appear";

    label.hide();
    label.morphTo(QStringLiteral("oi tudo bem"));
    EXPECT_FALSE(label.isMorphing()) << "nothing moves off screen";
}

} // namespace

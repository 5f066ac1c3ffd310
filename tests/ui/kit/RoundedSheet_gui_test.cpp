/*
 * Checks where RoundedSheet::paint puts fill and edge pixels for each look, that it gives back the
 * painter's pen, brush, opacity and antialiasing as set, when the Sheet widget drops its
 * translucency, and how SheetLooks::siteField moves between its two looks with focus. Each
 * placement case is painted onto a transparent image by `painted`, and then probe points are read
 * one by one. A probe expects a clear pixel, a covered one of any colour, or a given colour within
 * two levels per channel. Sheet is drawn with QWidget::render, so no real compositor is needed.
 */
#include "ui/kit/paint/Compositing.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Sheet.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SheetLooks.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using namespace nolvea;

namespace {

// Paints the look over the whole image, starting from full transparency. The result is turned into
// plain ARGB32 so the red, green and blue read back are the straight colour, not values scaled by
// alpha, and can be set beside a QColor.
QImage painted(QSize size, const SheetLook& look) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        RoundedSheet::paint(p, QRectF(QPointF(), size), look);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

// clear means alpha under 40 and covered means alpha over 215, whatever the colour; between those,
// antialiasing is left unchecked. colour checks all four channels, alpha included.
enum class Seen { clear, covered, colour };

struct Probe {
    QPoint at;
    Seen seen;
    QColor colour = {}; // for `colour`, to a level or two of antialiasing
};

struct SheetCase {
    const char* name;
    SheetLook look;
    QSize size;
    std::vector<Probe> probes;
};

// Opaque colours far from the brand's, so fill and edge pixels can be told apart.
const QColor kRed(200, 30, 30);
const QColor kBlue(30, 30, 200);

TEST(RoundedSheet, DrawsEachPlacementAndCornerWhereItBelongs) {
    const SheetCase cases[] = {
        {"site sheet, highlighted: ink along the edge, white within, nothing past the corner",
         SheetLooks::folha(12, true),
         {100, 60},
         {{{0, 30}, Seen::colour, Brand::tinta()},
          {{50, 59}, Seen::colour, Brand::tinta()},
          {{8, 30}, Seen::colour, Brand::folha()},
          {{0, 0}, Seen::clear}}},
        {"site sheet, plain: a one-pixel mist line, then white",
         SheetLooks::folhaFundo(14, false),
         {100, 60},
         {{{0, 30}, Seen::colour, Brand::nevoa()},
          {{1, 30}, Seen::colour, Brand::folha()},
          {{99, 30}, Seen::colour, Brand::nevoa()}}},
        {"an inside edge lies over a fill that reaches the outline",
         {.fill = kRed, .edgeWidth = 4, .placement = SheetLook::Edge::inside},
         {40, 20},
         {{{0, 10}, Seen::colour, kRed}}},
        {"a centred edge, even an invisible one, draws the fill in by half its width",
         {.fill = kRed, .edgeWidth = 4},
         {40, 20},
         {{{0, 10}, Seen::clear}, {{1, 10}, Seen::clear}, {{2, 10}, Seen::colour, kRed}}},
        {"a centred edge straddles the outline",
         {.edge = kBlue, .edgeWidth = 2},
         {40, 20},
         {{{0, 10}, Seen::colour, kBlue},
          {{1, 10}, Seen::colour, kBlue},
          {{2, 10}, Seen::clear},
          {{39, 10}, Seen::colour, kBlue}}},
        {"a capsule's ends are half circles at any height",
         {.fill = kRed, .radius = SheetLook::kRound, .capsule = true},
         {100, 20},
         {{{2, 2}, Seen::clear}, {{10, 1}, Seen::covered}, {{1, 10}, Seen::covered}}},
        {"a capsule's radius is a most: a tall one keeps its corners",
         {.fill = kRed, .radius = 6, .capsule = true},
         {100, 40},
         {{{0, 0}, Seen::clear},
          {{6, 0}, Seen::covered},
          {{0, 20}, Seen::covered},
          {{1, 6}, Seen::covered}}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = painted(c.size, c.look);
        for (const Probe& probe : c.probes) {
            // A second trace names the point, so a failure shows both the case and the pixel.
            SCOPED_TRACE(testing::Message() << "at " << probe.at.x() << ", " << probe.at.y());
            const QRgb got = image.pixel(probe.at);
            switch (probe.seen) {
            case Seen::clear:
                EXPECT_LT(qAlpha(got), 40);
                break;
            case Seen::covered:
                EXPECT_GT(qAlpha(got), 215);
                break;
            case Seen::colour:
                EXPECT_NEAR(qRed(got), probe.colour.red(), 2);
                EXPECT_NEAR(qGreen(got), probe.colour.green(), 2);
                EXPECT_NEAR(qBlue(got), probe.colour.blue(), 2);
                EXPECT_NEAR(qAlpha(got), probe.colour.alpha(), 2);
                break;
            }
        }
    }
}

TEST(RoundedSheet, LeavesThePainterAsItFoundIt) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Each of these differs from a fresh painter's default, so a paint that set its own state and
    // kept it would change at least one of the checks below.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::green, 3));
    p.setBrush(Qt::yellow);
    p.setOpacity(0.5);
    RoundedSheet::paint(p, QRectF(0, 0, 40, 40), SheetLooks::folha(8, true));
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(p.pen(), QPen(Qt::green, 3));
    EXPECT_EQ(p.brush(), QBrush(Qt::yellow));
    EXPECT_EQ(p.opacity(), 0.5);
}

// The widget paints its look over its whole rectangle, solid where its window is not
// composited and it lies on clear pixels.
TEST(Sheet, PaintsItsLookAndGoesSolidOnlyOverClearPixelsWithoutACompositor) {
    // Alpha 120 makes the centre pixel show the mode: 120 while the sheet stays translucent, 255
    // once it paints solid.
    const QColor glass(24, 22, 32, 120);
    QWidget window;
    window.resize(80, 40);
    auto* sheet = new Sheet({.fill = glass, .radius = 10}, &window);
    sheet->setGeometry(0, 0, 80, 40);
    auto centre = [&] {
        QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        sheet->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return qAlpha(image.pixel(40, 20));
    };
    EXPECT_EQ(centre(), 120);
    // Going solid needs both things: no compositor and setOverClearPixels(true). Either one alone
    // leaves 120, and turning compositing back on returns it to 120.
    Compositing::set(&window, false);
    EXPECT_EQ(centre(), 120) << "a sheet over other content stays translucent";
    sheet->setOverClearPixels(true);
    EXPECT_EQ(centre(), 255);
    Compositing::set(&window, true);
    EXPECT_EQ(centre(), 120);

    // An opaque fill reads back exactly at the centre, so this shows setLook replaced the look
    // used by the next paint.
    sheet->setLook({.fill = kRed, .radius = 10});
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    sheet->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(40, 20)), kRed);
}

TEST(SheetLooks, SiteFieldTurnsPurpleAndWiderWithFocus) {
    struct Case {
        double focus;
        QColor edge;
        double width;
    };
    // Focus 0 and 1 give the two ends. -1 and 2 lie outside them and must give the same colour and
    // width as the nearer end.
    const Case cases[] = {
        {0, Brand::bordaCampo(), 1},
        {1, Brand::roxo(), 1.5},
        {-1, Brand::bordaCampo(), 1}, // a spring's overshoot stays within the two looks
        {2, Brand::roxo(), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        const SheetLook look = SheetLooks::siteField(10, c.focus);
        EXPECT_EQ(look.edge, c.edge);
        EXPECT_EQ(look.edgeWidth, c.width);
        EXPECT_EQ(look.fill, Brand::folha());
        EXPECT_EQ(look.radius, 10);
    }
    // Halfway, the width is the midpoint, 1 + 0.5 × (1.5 − 1) = 1.25. The colour is checked only
    // to be neither end colour.
    const SheetLook half = SheetLooks::siteField(10, 0.5);
    EXPECT_NE(half.edge, Brand::bordaCampo());
    EXPECT_NE(half.edge, Brand::roxo());
    EXPECT_EQ(half.edgeWidth, 1.25);
}

} // namespace

/*
 * Tests the site kit: SiteKit's metric and colour tables for each size, kind, hover and enabled
 * state; its sheet border, rule and title font; and SiteButton, Folha and Regua as widgets.
 * Buttons are rendered onto a white page, saved and reloaded as PNG, then sampled at fixed pixels
 * against the colours SiteKit::look returns for the same state, so the widget and the table have
 * to agree. The fixture turns reduced motion on for the shared FrameClock in SetUp and off in
 * TearDown, so hover and press changes appear at once without a tween.
 */
#include "support/TestEnvironment.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/paint/Folha.h"
#include "ui/kit/paint/Regua.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/SiteKit.h"
#include "ui/kit/widgets/SiteButton.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nolvea;
using Kind = SiteKit::Kind;
using Size = SiteKit::Size;

namespace {

// In the table, quiet at regular size takes 12 px padding while the other regular kinds take 18;
// small is the same for all three kinds, and large lists no secondary row.
TEST(SiteKit, MetricsPerSizeAndKind) {
    struct Case {
        Size size;
        Kind kind;
        double font, height, padding;
    } cases[] = {
        {Size::small, Kind::primary, 12.5, 28, 12},
        {Size::small, Kind::secondary, 12.5, 28, 12},
        {Size::small, Kind::quiet, 12.5, 28, 12},
        {Size::regular, Kind::primary, 14.5, 38, 18},
        {Size::regular, Kind::secondary, 14.5, 38, 18},
        {Size::regular, Kind::quiet, 14.5, 38, 12},
        {Size::large, Kind::primary, 16, 48, 18},
        {Size::large, Kind::quiet, 16, 48, 12},
    };
    for (const auto& c : cases) {
        const auto m = SiteKit::metrics(c.kind, c.size);
        EXPECT_EQ(m.fontPixels, c.font);
        EXPECT_EQ(m.minimumHeight, c.height);
        // Only the last expectation names the size and kind in its message.
        EXPECT_EQ(m.horizontalPadding, c.padding) << int(c.size) << "/" << int(c.kind);
    }
}

// In these rows a disabled button keeps its rest fill even when hovered (primary stays roxo, not
// roxo2) and is drawn at opacity 0.38.
TEST(SiteKit, ColoursPerKindHoverAndEnabled) {
    const QColor clear(Qt::transparent), white(Qt::white);
    struct Case {
        Kind kind;
        bool hover, enabled;
        QColor fill, ink;
        bool border;
        double opacity;
    } cases[] = {
        {Kind::primary, false, true, Brand::roxo(), white, false, 1},
        {Kind::primary, true, true, Brand::roxo2(), white, false, 1},
        {Kind::primary, true, false, Brand::roxo(), white, false, 0.38},
        {Kind::secondary, false, true, clear, Brand::tinta(), true, 1},
        {Kind::secondary, true, true, Brand::tinta(), Brand::chao(), true, 1},
        {Kind::secondary, true, false, clear, Brand::tinta(), true, 0.38},
        {Kind::quiet, false, true, clear, Brand::tinta2(), false, 1},
        {Kind::quiet, true, true, Brand::withOpacity(Brand::tinta(), 0.06), Brand::tinta2(), false,
         1},
        {Kind::quiet, true, false, clear, Brand::tinta2(), false, 0.38},
    };
    for (const auto& c : cases) {
        const auto l = SiteKit::look(c.kind, c.hover, c.enabled);
        // SCOPED_TRACE attaches the kind, hover and enabled values to every failure in this
        // iteration.
        SCOPED_TRACE(testing::Message()
                     << int(c.kind) << " hover " << c.hover << " enabled " << c.enabled);
        EXPECT_EQ(l.fill, c.fill);
        EXPECT_EQ(l.ink, c.ink);
        EXPECT_EQ(l.border.has_value(), c.border);
        // The border colour and width are checked only for kinds that have a border; where there
        // is one, it is always tinta at 1.5.
        if (c.border) {
            EXPECT_EQ(*l.border, Brand::tinta());
            EXPECT_EQ(l.borderWidth, 1.5);
        }
        EXPECT_EQ(l.opacity, c.opacity);
    }
}

TEST(SiteKit, SheetRuleAndTitle) {
    EXPECT_EQ(SiteKit::sheetBorder(true).color, Brand::tinta());
    EXPECT_EQ(SiteKit::sheetBorder(true).width, 1.5);
    EXPECT_EQ(SiteKit::sheetBorder(false).color, Brand::nevoa());
    EXPECT_EQ(SiteKit::sheetBorder(false).width, 1);
    EXPECT_EQ(SiteKit::ruleHeight(true), 1.5);
    EXPECT_EQ(SiteKit::ruleColor(true), Brand::tinta());
    EXPECT_EQ(SiteKit::ruleHeight(false), 1);
    EXPECT_EQ(SiteKit::ruleColor(false), Brand::nevoa());
    EXPECT_DOUBLE_EQ(SiteKit::titleTracking(30), -0.6);
    // Without the brand font: the system's extra-bold face at the same size and tracking.
    const QFont f = SiteKit::titleFont(30);
    EXPECT_EQ(f.weight(), QFont::ExtraBold);
    // The tolerance allows for the spacing being rounded to a step of 1/64.
    EXPECT_NEAR(f.letterSpacing(), -0.6, 1.0 / 64);
}

// Buttons on a white page, rendered in every state through a PNG.
class SiteButtonRendering : public ::testing::Test {
protected:
    void SetUp() override { FrameClock::shared().setReduceMotion(true); } // no tweens
    // FrameClock::shared() outlives each test, so reduced motion is turned off again for later
    // tests.
    void TearDown() override { FrameClock::shared().setReduceMotion(false); }

    // The button is put on a white page at its size hint, the page is grabbed and saved as a PNG
    // under test::home(), and that file is read back as ARGB32.
    QImage render(SiteButton& b) {
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette p = page.palette();
        p.setColor(QPalette::Window, Qt::white);
        page.setPalette(p);
        b.setParent(&page);
        b.move(0, 0);
        b.resize(b.sizeHint());
        page.resize(b.size());
        page.show();
        const QString path = test::home() + "/button.png";
        page.grab().save(path, "PNG");
        // The page is a local; as a Qt parent it would delete the button when it goes out of
        // scope, so the button is detached first.
        b.setParent(nullptr);
        return QImage(path).convertToFormat(QImage::Format_ARGB32);
    }
    static void hover(SiteButton& b, QPoint at) {
        // A move with no buttons held, sent straight to the button, is enough to put it into
        // hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), b.mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &move);
    }
    // Only red, green and blue are compared; alpha is ignored.
    static bool near(QRgb px, const QColor& c, int tol = 3) {
        return std::abs(qRed(px) - c.red()) <= tol && std::abs(qGreen(px) - c.green()) <= tol &&
               std::abs(qBlue(px) - c.blue()) <= tol;
    }
    // `c` at `opacity` over white.
    static QColor overWhite(const QColor& c, double opacity) {
        // For example, v = 0 at opacity 0.38 becomes lround(255 × 0.62) = lround(158.1) = 158.
        auto mix = [&](int v) { return int(std::lround(v * opacity + 255 * (1 - opacity))); };
        return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
    }
};

TEST_F(SiteButtonRendering, EveryKindInEveryState) {
    for (Kind kind : {Kind::primary, Kind::secondary, Kind::quiet}) {
        // An odd state is hovered; a state below 2 is enabled.
        for (int state = 0; state < 4; ++state) { // rest, hover, disabled, disabled + hover
            SiteButton b("Continuar", kind, Size::regular);
            const bool enabled = state < 2;
            b.setEnabled(enabled);
            b.show();
            if (state % 2) hover(b, QPoint(20, 19));
            EXPECT_EQ(b.isHovered(), state == 1) << "a disabled button takes no hover";
            const QImage img = render(b);
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " state " << state);
            EXPECT_EQ(img.height(), 38);
            EXPECT_GE(img.width(), 36 + 40);
            // A transparent fill should show the white page; any other fill is expected at its own
            // alpha times the look's opacity, blended over white.
            const auto look = SiteKit::look(kind, state % 2, enabled);
            // The fill, sampled inside the shape away from the label and the border.
            const QColor fill = look.fill.alpha() == 0
                                    ? QColor(Qt::white)
                                    : overWhite(look.fill, look.fill.alphaF() * look.opacity);
            // (5,19) lies inside the shape on the middle row, left of the label.
            EXPECT_TRUE(near(img.pixel(5, 19), fill)) << std::hex << img.pixel(5, 19);
            if (look.border) {
                // The 1.5 px border inside the edge, at the middle of the left side.
                EXPECT_TRUE(near(img.pixel(0, 19), overWhite(Brand::tinta(), look.opacity), 40))
                    << std::hex << img.pixel(0, 19);
            }
            // Outside the rounded corner the page shows.
            EXPECT_TRUE(near(img.pixel(0, 0), Qt::white));
        }
    }
}

TEST_F(SiteButtonRendering, PressedShrinksAndClicksCountOnlyInsideTheRoundedShape) {
    SiteButton b("Ok", Kind::quiet, Size::small);
    b.resize(b.sizeHint());
    b.show();
    QSignalSpy clicks(&b, &QAbstractButton::clicked);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(1, 1)); // outside the 8 px corner
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(4, 4)); // clear, but inside the shape
    EXPECT_EQ(clicks.count(), 1);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 14));
    // The scale reads 0.97 immediately on press because reduced motion is on.
    EXPECT_DOUBLE_EQ(b.currentScale(), 0.97);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_DOUBLE_EQ(b.currentScale(), 1);
    // A disabled button ignores the pointer.
    b.setEnabled(false);
    // Once disabled, the quiet button keeps its transparent rest fill under the pointer.
    hover(b, QPoint(10, 14));
    EXPECT_EQ(b.currentLook().fill, QColor(Qt::transparent));
}

TEST_F(SiteButtonRendering, SmallPaddingAndTallLabels) {
    SiteButton small("Ok", Kind::primary, Size::small);
    const QFontMetricsF fm(small.font());
    // Small padding is 12 on each side, so the width is the label's advance plus 24, rounded up.
    EXPECT_EQ(small.sizeHint().width(), int(std::ceil(fm.horizontalAdvance("Ok") + 24)));
    EXPECT_EQ(small.sizeHint().height(), 28);
    SiteButton tall("Ok", Kind::primary, Size::small);
    QFont big = tall.font();
    // A 60 px label cannot fit in the 28 px minimum, so sizeHint has to grow past it.
    big.setPixelSize(60);
    tall.setFont(big);
    EXPECT_GT(tall.sizeHint().height(), 28) << "a taller label grows the button";
}

TEST(Folha, SheetFillsTheWidthWithItsBorder) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new Folha(16, 12, true);
    auto* inner = new QVBoxLayout(card);
    inner->addWidget(new QLabel("Texto"), 0, Qt::AlignLeft);
    layout->addWidget(card);
    auto* rule = new Regua(false);
    layout->addWidget(rule);
    page.resize(300, 120);
    page.show();
    EXPECT_EQ(card->width(), 300);
    EXPECT_EQ(rule->width(), 300);
    EXPECT_EQ(rule->height(), 1);
    EXPECT_EQ(Regua(true).height(), 2); // 1.5 drawn in a 2 px row
    EXPECT_EQ(card->contentsMargins(), QMargins(16, 16, 16, 16));
    const QImage img = card->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Both grabs are sampled on the middle row, away from the corners.
    const int midY = img.height() / 2;
    // Highlighted: ink at the left edge, white inside.
    EXPECT_LT(qRed(img.pixel(0, midY)), 120);
    // 8 px in from the edge lies inside the sheet, which is pure white.
    EXPECT_EQ(img.pixel(8, midY), qRgb(255, 255, 255));
    card->setHighlighted(false);
    const QImage plain = card->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Once the sheet is no longer highlighted, its edge pixel is exactly nevoa.
    EXPECT_EQ(plain.pixel(0, midY), Brand::nevoa().rgb());
}

} // namespace

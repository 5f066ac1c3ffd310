// Where the keyboard is shows: every kind of control, drawn with the keyboard on it and
// without, has a ring in the brand's purple around its outline only when Tab brought the
// keyboard there, never after a click.
#include "ui/kit/paint/Folha.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/SegmentedPicker.h"
#include "ui/kit/widgets/SettingsSwitch.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/kit/widgets/SwitchToggle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;

namespace {

// How many pixels of the band just outside `control` (where the ring goes) are drawn in the
// brand's purple in `picture` of `host`.
int purpleAround(const QImage& picture, const QWidget* host, const QWidget* control) {
    const QRect inner(control->mapTo(host, QPoint(0, 0)), control->size());
    const QRect outer = inner.adjusted(-FocusRing::kOutset, -FocusRing::kOutset, FocusRing::kOutset,
                                       FocusRing::kOutset);
    const QColor accent = Brand::roxo();
    int n = 0;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (inner.contains(x, y) || !picture.rect().contains(x, y)) continue;
            const QColor c = picture.pixelColor(x, y);
            n += std::abs(c.red() - accent.red()) < 40 &&
                 std::abs(c.green() - accent.green()) < 40 &&
                 std::abs(c.blue() - accent.blue()) < 40;
        }
    return n;
}

struct Shown {
    const char* what;
    std::function<QWidget*()> make;
    QColor ground; // what it sits on
    bool flush;    // held by a row with no room around it
};

} // namespace

TEST(FocusRing, TabDrawsItAroundEveryKindOfControlAndAClickDoesNot) {
    const QColor light = Brand::folha(), dark(28, 28, 32);
    const Shown cases[] = {
        {"primary site button",
         [] { return new SiteButton("Abrir", SiteKit::Kind::primary, SiteKit::Size::small); },
         light, false},
        {"secondary site button in a row without room",
         [] { return new SiteButton("Permitir", SiteKit::Kind::secondary, SiteKit::Size::small); },
         light, true},
        {"switch that is on",
         [] {
             auto* s = new SettingsSwitch;
             s->setChecked(true);
             return s;
         },
         light, false},
        {"switch that is off", [] { return new SettingsSwitch; }, light, false},
        {"dark card's switch that is on",
         [] {
             auto* s = new SwitchToggle("Sons");
             s->setChecked(true);
             return s;
         },
         dark, false},
        {"dark card's capsule button",
         [] { return new GlassButton({.title = "Tentar de novo", .focusable = true}); }, dark,
         false},
        {"picker",
         [] {
             auto* box = new QComboBox;
             box->addItems({"Menu ☰", "Alt Gr"});
             return box;
         },
         light, false},
        {"field", [] { return new QLineEdit("Ana"); }, light, false},
        {"slider", [] { return new QSlider(Qt::Horizontal); }, light, false},
        {"segment of a segmented picker",
         [] {
             return new SegmentedPicker({"Notch", "Pílula inferior"}, 220);
         },
         light, false},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget host;
        QPalette ground = host.palette();
        ground.setColor(QPalette::Window, c.ground);
        host.setPalette(ground);
        host.setAutoFillBackground(true);
        auto* outer = new QHBoxLayout(&host);
        outer->setContentsMargins(20, 20, 20, 20);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(c.flush ? QMargins() : QMargins(8, 8, 8, 8));
        QWidget* made = c.make();
        line->addWidget(made);
        outer->addWidget(row);
        // A segmented picker is reached segment by segment.
        QWidget* control = made;
        if (auto* picker = qobject_cast<SegmentedPicker*>(made))
            control = picker->findChildren<QAbstractButton*>().first();
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        host.setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        const QImage before = host.grab().toImage();
        EXPECT_EQ(purpleAround(before, &host, control), 0);

        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        QCoreApplication::processEvents();
        EXPECT_EQ(FocusRing::shownFor(), control);
        const QImage tabbed = host.grab().toImage();
        // Around the whole outline: along its four sides, in the room outside it.
        const int perimeter = 2 * (control->width() + control->height());
        EXPECT_GT(purpleAround(tabbed, &host, control), perimeter) << "a ring around it";

        // Clicked: the keyboard is there, no ring.
        host.setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(2, 2));
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        QCoreApplication::processEvents();
        EXPECT_EQ(FocusRing::shownFor(), nullptr);
        EXPECT_EQ(purpleAround(host.grab().toImage(), &host, control), 0);
    }
}

// The ring follows the control it marks, and goes when the keyboard leaves or the pointer
// takes over.
TEST(FocusRing, FollowsTheControlAndGoesWithTheKeyboard) {
    QWidget host;
    host.resize(300, 120);
    auto* first = new SiteButton("Abrir", SiteKit::Kind::secondary, SiteKit::Size::small, &host);
    auto* second = new SiteButton("Fechar", SiteKit::Kind::secondary, SiteKit::Size::small, &host);
    first->move(20, 20);
    second->move(150, 20);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(FocusRing::shownFor(), nullptr);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_EQ(FocusRing::shownFor(), second);
    second->move(150, 60);
    QCoreApplication::processEvents();
    EXPECT_GT(purpleAround(host.grab().toImage(), &host, second), 0) << "moved with it";

    QTest::keyClick(second, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_EQ(FocusRing::shownFor(), first);
    EXPECT_EQ(purpleAround(host.grab().toImage(), &host, second), 0) << "gone from the other";

    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(FocusRing::shownFor(), nullptr) << "a click puts it away";
}

// A window with a single control: Tab has nowhere to move the keyboard, and still shows where
// it is.
TEST(FocusRing, TabOnTheOnlyControlShowsItsRing) {
    QWidget host;
    host.resize(300, 120);
    auto* only = new SiteButton("Começar", SiteKit::Kind::primary, SiteKit::Size::small, &host);
    only->move(20, 20);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    only->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_EQ(FocusRing::shownFor(), nullptr) << "the window's own focus draws nothing";
    QTest::keyClick(only, Qt::Key_Tab);
    ASSERT_TRUE(only->hasFocus());
    EXPECT_EQ(FocusRing::shownFor(), only);
    EXPECT_GT(purpleAround(host.grab().toImage(), &host, only), 0);
}

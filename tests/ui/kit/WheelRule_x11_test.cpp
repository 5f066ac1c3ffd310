// The wheel rule, for every picker, slider and spin box of any window, with no view asking for
// it: turned over one that does not have the keyboard, the wheel scrolls what holds it and
// changes nothing; once the control has the keyboard, the wheel changes it.
#include "support/Async.h"
#include "support/X11Wheel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;

namespace {

struct Control {
    const char* what;
    std::function<QWidget*()> make;
    std::function<int(const QWidget*)> value;
};

} // namespace

TEST(WheelRule, PickersSlidersAndSpinBoxesTakeTheWheelOnlyWithTheKeyboard) {
    const Control controls[] = {
        {"picker",
         [] {
             auto* box = new QComboBox;
             box->addItems({"um", "dois", "três", "quatro", "cinco"});
             box->setCurrentIndex(2);
             return box;
         },
         [](const QWidget* w) { return qobject_cast<const QComboBox*>(w)->currentIndex(); }},
        {"slider",
         [] {
             auto* slider = new QSlider(Qt::Horizontal);
             slider->setRange(0, 100);
             slider->setValue(50);
             return slider;
         },
         [](const QWidget* w) { return qobject_cast<const QSlider*>(w)->value(); }},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             spin->setValue(5);
             return spin;
         },
         [](const QWidget* w) { return qobject_cast<const QSpinBox*>(w)->value(); }},
    };
    test::X11Wheel wheel;
    for (const Control& c : controls) {
        SCOPED_TRACE(c.what);
        // A page taller than its window, the control in its middle.
        QScrollArea window;
        window.resize(320, 200);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* field = new QLineEdit; // where the keyboard is meanwhile
        column->addWidget(field);
        column->addSpacing(300);
        QPointer<QWidget> control = c.make();
        column->addWidget(control);
        column->addSpacing(300);
        window.setWidget(page);
        window.setWidgetResizable(true);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(test::spinUntil([&] { return field->hasFocus(); }, 5000));
        window.ensureWidgetVisible(control, 0, 60);
        QCoreApplication::processEvents();
        QScrollBar* bar = window.verticalScrollBar();
        const int scrolled = bar->value();
        const int value = c.value(control);
        wheel.turn(control->mapToGlobal(control->rect().center()), true);
        EXPECT_TRUE(test::spinUntil([&] { return bar->value() != scrolled; }, 5000))
            << "the page scrolls";
        EXPECT_EQ(c.value(control), value);
        EXPECT_FALSE(control->hasFocus()) << "the wheel gives no keyboard";

        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::spinUntil([&] { return control->hasFocus(); }, 5000));
        window.ensureWidgetVisible(control, 0, 60);
        QCoreApplication::processEvents();
        wheel.turn(control->mapToGlobal(control->rect().center()), true);
        EXPECT_TRUE(test::spinUntil([&] { return c.value(control) != value; }, 5000))
            << "with the keyboard, the wheel changes it";
    }
}

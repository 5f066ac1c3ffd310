#include "ui/tray/MenuBarButton.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace nolvea;

// The focus ring marks where the keyboard went, not the focus a window hands its first
// control when it opens: a person who clicked the icon sees no ring.
TEST(MenuBarButton, DrawsItsRingOnlyForFocusTheKeyboardMoved) {
    struct Case {
        Qt::FocusReason reason;
        bool ring;
    } cases[] = {
        {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true}, {Qt::ActiveWindowFocusReason, false},
        {Qt::OtherFocusReason, false},   {Qt::MouseFocusReason, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.reason));
        QWidget window;
        auto* elsewhere = new QLineEdit(&window); // holds the focus the window gives
        auto* button =
            new MenuBarButton(QStringLiteral("Histórico"), QStringLiteral("clock"), false,
                              MenuBarButton::Size::regular, std::nullopt, &window);
        button->setFocusPolicy(Qt::StrongFocus);
        button->move(0, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        elsewhere->setFocus(Qt::ActiveWindowFocusReason);
        // The ring goes around the button: what the window shows there.
        const QRect around = button->geometry().adjusted(-4, -4, 4, 4);
        const auto shown = [&] { return window.grab(around).toImage(); };
        const QImage before = shown();
        button->setFocus(c.reason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(shown() != before, c.ring);
        // Leaving takes the ring away.
        elsewhere->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(shown(), before);
    }
}

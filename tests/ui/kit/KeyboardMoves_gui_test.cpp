// Where the keyboard goes, for every key that moves it: arrows along an either-or group show
// the ring as Tab does, a group is one Tab stop on its chosen item, a button at work keeps the
// keyboard, and Tab goes down a view as drawn even after rows were built again.
#include "ui/kit/widgets/FocusRing.h"
#include "ui/kit/widgets/SegmentedPicker.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/kit/widgets/TabOrder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;

namespace {

// A window holding a field, an either-or group of three made by `make`, and a field after it.
struct GroupWindow {
    QWidget window;
    QLineEdit* before = new QLineEdit;
    QLineEdit* after = new QLineEdit;
    QList<QAbstractButton*> items;

    explicit GroupWindow(const std::function<QWidget*(QList<QAbstractButton*>&)>& make) {
        auto* column = new QVBoxLayout(&window);
        before->setAccessibleName(QStringLiteral("antes"));
        after->setAccessibleName(QStringLiteral("depois"));
        column->addWidget(before);
        column->addWidget(make(items));
        column->addWidget(after);
        window.show();
        window.activateWindow();
    }
};

struct GroupKind {
    const char* what;
    std::function<QWidget*(QList<QAbstractButton*>&)> make;
};

QWidget* checkableRow(QList<QAbstractButton*>& items, bool grouped) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    auto* group = grouped ? new QButtonGroup(row) : nullptr;
    for (const char* name : {"um", "dois", "três"}) {
        auto* b = new QPushButton(QString::fromUtf8(name));
        b->setCheckable(true);
        if (group)
            group->addButton(b);
        else
            b->setAutoExclusive(true);
        line->addWidget(b);
        items << b;
    }
    return row;
}

const GroupKind kGroups[] = {
    {"segmented picker",
     [](QList<QAbstractButton*>& items) {
         auto* picker = new SegmentedPicker({"Notch", "Pílula", "Nenhum"}, 300);
         items = picker->findChildren<QAbstractButton*>();
         return picker;
     }},
    {"exclusive checkable buttons",
     [](QList<QAbstractButton*>& items) { return checkableRow(items, false); }},
    {"button group", [](QList<QAbstractButton*>& items) { return checkableRow(items, true); }},
    {"radio buttons",
     [](QList<QAbstractButton*>& items) {
         auto* box = new QWidget;
         auto* line = new QHBoxLayout(box);
         for (const char* name : {"um", "dois", "três"}) {
             auto* b = new QRadioButton(QString::fromUtf8(name));
             line->addWidget(b);
             items << b;
         }
         return box;
     }},
};

} // namespace

TEST(KeyboardMoves, AnArrowAlongAGroupShowsTheRingAsTabDoes) {
    for (const GroupKind& kind : kGroups) {
        SCOPED_TRACE(kind.what);
        GroupWindow w(kind.make);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
        w.items[0]->setChecked(true);
        w.items[0]->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(FocusRing::shownFor(), w.items[0]);

        QTest::keyClick(w.items[0], Qt::Key_Right);
        ASSERT_EQ(QApplication::focusWidget(), w.items[1]);
        EXPECT_EQ(FocusRing::shownFor(), w.items[1]) << "right";
        QTest::keyClick(w.items[1], Qt::Key_Left);
        ASSERT_EQ(QApplication::focusWidget(), w.items[0]);
        EXPECT_EQ(FocusRing::shownFor(), w.items[0]) << "left";

        // The pointer's moves and the program's own still draw none.
        QTest::mouseClick(w.items[2], Qt::LeftButton);
        EXPECT_EQ(FocusRing::shownFor(), nullptr);
        w.items[1]->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(FocusRing::shownFor(), nullptr);
    }
}

TEST(KeyboardMoves, AGroupIsOneTabStopOnItsChosenItem) {
    for (const GroupKind& kind : kGroups) {
        for (int chosen : {1, 2, -1}) {
            SCOPED_TRACE(std::string(kind.what) + " chosen " + std::to_string(chosen));
            GroupWindow w(kind.make);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
            if (chosen >= 0) w.items[chosen]->setChecked(true);
            QAbstractButton* stop = w.items[std::max(chosen, 0)]; // none chosen: the first
            w.before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w.before, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), stop) << "into the group";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), w.after) << "out of it in one stop";
            QTest::keyClick(w.after, Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), stop) << "back into it";
            if (chosen < 0) continue;
            // Another item chosen by the pointer, the keyboard elsewhere: the stop moves with it.
            QAbstractButton* other = w.items[chosen == 1 ? 2 : 1];
            other->click();
            w.before->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w.before, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), other) << "the new choice";
        }
    }
}

// Space on a button that then works for a while: it keeps the keyboard, looks disabled, and
// a second Space neither presses it again nor reaches the button after it.
TEST(KeyboardMoves, AButtonAtWorkKeepsTheKeyboard) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* test = new SiteButton("Testar", SiteKit::Kind::primary, SiteKit::Size::small);
    auto* next = new SiteButton("Voltar", SiteKit::Kind::secondary, SiteKit::Size::small);
    row->addWidget(test);
    row->addWidget(next);
    QObject::connect(test, &QAbstractButton::clicked, test, [test] { test->setWorking(true); });
    QSignalSpy tests(test, &QAbstractButton::clicked);
    QSignalSpy backs(next, &QAbstractButton::clicked);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    next->setFocus(Qt::OtherFocusReason);
    test->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(FocusRing::shownFor(), test);

    QTest::keyClick(test, Qt::Key_Space);
    EXPECT_EQ(tests.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), test);
    EXPECT_EQ(FocusRing::shownFor(), test);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_EQ(tests.count(), 1) << "not pressed again while it works";
    EXPECT_EQ(backs.count(), 0);
    EXPECT_DOUBLE_EQ(test->currentLook().opacity,
                     SiteKit::look(SiteKit::Kind::primary, false, false).opacity);

    test->setWorking(false);
    EXPECT_DOUBLE_EQ(test->currentLook().opacity,
                     SiteKit::look(SiteKit::Kind::primary, false, true).opacity);
    QTest::keyClick(test, Qt::Key_Space);
    EXPECT_EQ(tests.count(), 2);
}

// A card whose middle row is built again, and a row replaced in place: Tab goes down the
// card as drawn, not to the rebuilt rows last.
TEST(KeyboardMoves, TabGoesDownAViewAsDrawnAfterRowsAreBuiltAgain) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto field = [](const char* name) {
        auto* f = new QLineEdit;
        f->setAccessibleName(QString::fromUtf8(name));
        return f;
    };
    column->addWidget(field("primeiro"));
    auto* middle = new QHBoxLayout;
    column->addLayout(middle);
    column->addWidget(field("último"));
    window.show();
    TabOrder::followLayout(&window);
    // Built after the rest, as a provider's rows are.
    middle->addWidget(field("esquerda"));
    middle->addWidget(field("direita"));
    auto* replaced = field("substituto");
    column->insertWidget(1, replaced);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QStringList drawn = {"primeiro", "substituto", "esquerda", "direita", "último"};
    QStringList walked;
    auto* first = window.findChildren<QLineEdit*>().first();
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < drawn.size(); ++i) {
        walked << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked, drawn);
    QStringList back;
    for (int i = 0; i < drawn.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back.prepend(QApplication::focusWidget()->accessibleName());
    }
    EXPECT_EQ(back, drawn);
}

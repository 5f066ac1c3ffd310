// How the kit's buttons read to a screen reader and walk by keyboard: a glass button takes Tab
// only when its owner asks, a segmented picker is a group of radio buttons, and a picker's
// closed list is not read as on screen.
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/SegmentedPicker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

QList<QAbstractButton*> segments(const SegmentedPicker& picker) {
    return picker.findChildren<QAbstractButton*>();
}

} // namespace

TEST(GlassButtonFocus, TabReachesOnlyTheButtonsAskedToTakeTheKeyboard) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QWidget;
    field->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(field);
    auto* overlay = new GlassButton({.title = QStringLiteral("Cancelar")});
    auto* focusable = new GlassButton({.symbol = QStringLiteral("xmark"), .focusable = true});
    focusable->setAccessibleName(QStringLiteral("Fechar"));
    column->addWidget(overlay);
    column->addWidget(focusable);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focusable);
    // A click never takes the keyboard from where it is.
    field->setFocus();
    QTest::mouseClick(focusable, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The option lives in the look: a new look for the same button keeps it.
    GlassButton::Look look = focusable->look();
    look.symbol = QStringLiteral("trash");
    focusable->setLook(look);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), focusable);

    QSignalSpy clicks(focusable, &QAbstractButton::clicked);
    QTest::keyClick(focusable, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(SegmentedPickerAccess, ReadsAsRadioButtonsWithTheChosenOneChecked) {
    QWidget window;
    auto* picker = new SegmentedPicker(
        {QStringLiteral("Claro"), QStringLiteral("Escuro"), QStringLiteral("Sistema")}, 240,
        &window);
    picker->setCurrentIndex(1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto buttons = segments(*picker);
    ASSERT_EQ(buttons.size(), 3);
    auto checked = [&] {
        QList<bool> out;
        for (QAbstractButton* b : buttons) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            EXPECT_EQ(a->role(), QAccessible::RadioButton) << b->text().toStdString();
            EXPECT_TRUE(a->state().checkable);
            out << bool(a->state().checked);
        }
        return out;
    };
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));

    // A click and an arrow both choose, and each says so.
    QSignalSpy chosen(picker, &SegmentedPicker::activated);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(checked(), (QList<bool>{false, false, true}));
    buttons[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(buttons[2], Qt::Key_Left);
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));
    EXPECT_EQ(picker->currentIndex(), 1);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[1][0].toInt(), 1);
    // Choosing again what is chosen keeps it chosen.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(checked(), (QList<bool>{false, true, false}));
}

// A picker's list read by a screen reader: its items are shown, and the chosen one focused,
// only while the list is open.
TEST(PickerAccess, TheItemsOfAClosedListAreNeitherShownNorFocused) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* picker = new QComboBox;
    picker->addItems({QStringLiteral("Notch"), QStringLiteral("Pílula"), QStringLiteral("Nenhum")});
    picker->setCurrentIndex(1);
    column->addWidget(picker);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The items of the list, as the picker lends them to a screen reader.
    auto items = [&] {
        QList<QAccessibleInterface*> out;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker)->child(0);
        for (int i = 0; list && i < list->childCount(); ++i)
            out << list->child(i);
        return out;
    };
    auto read = [&](bool open) {
        const QList<QAccessibleInterface*> cells = items();
        ASSERT_EQ(cells.size(), 3);
        for (int i = 0; i < cells.size(); ++i) {
            SCOPED_TRACE(cells[i]->text(QAccessible::Name).toStdString());
            EXPECT_EQ(!cells[i]->state().invisible, open);
            EXPECT_EQ(bool(cells[i]->state().focused), open && i == picker->currentIndex());
        }
    };
    {
        SCOPED_TRACE("never opened");
        read(false);
    }
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    {
        SCOPED_TRACE("open");
        read(true);
    }
    picker->hidePopup();
    // What a screen reader reads comes once the event loop has turned.
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("closed");
        read(false);
    }
    // Opened again, it is whole: every item drawn at its full height, the chosen one current.
    picker->setCurrentIndex(2);
    picker->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_GE(list->viewport()->height(), 3 * list->sizeHintForRow(0));
    EXPECT_EQ(list->currentIndex().row(), 2);
    {
        SCOPED_TRACE("open again");
        read(true);
    }
    picker->hidePopup();
}

// The list is made closed only after a choice has been taken from it: a click on an item, or
// Return on the current one, chooses that item, never nothing.
TEST(PickerAccess, AnItemChosenInTheOpenListIsTheChoice) {
    for (const bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "click" : "Return");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* picker = new QComboBox;
        picker->addItems({QStringLiteral("pessoal"), QStringLiteral("trabalho")});
        column->addWidget(picker);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QSignalSpy activated(picker, &QComboBox::activated);
        picker->showPopup();
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QModelIndex second = picker->model()->index(1, 0);
        if (byClick) {
            const QPoint at = list->visualRect(second).center();
            QTest::mouseMove(list->viewport(), at);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            list->setCurrentIndex(second);
            QTest::keyClick(list, Qt::Key_Return);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->window()->isVisible(); }, 2000));
        QCoreApplication::processEvents();
        EXPECT_EQ(picker->currentIndex(), 1);
        EXPECT_EQ(picker->currentText(), QStringLiteral("trabalho"));
        ASSERT_EQ(activated.size(), 1);
        EXPECT_EQ(activated.first().first().toInt(), 1);
    }
}

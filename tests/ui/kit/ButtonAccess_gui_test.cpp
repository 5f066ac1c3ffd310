// How the kit's buttons read to a screen reader and walk by keyboard: a glass button takes Tab
// only when its owner asks, and a segmented picker is a group of radio buttons.
#include "ui/kit/widgets/GlassButton.h"
#include "ui/kit/widgets/SegmentedPicker.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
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

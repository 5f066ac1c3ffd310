// A full history in the drawer: rows exist only while it shows, and then only those in view and
// a screenful around them; scrolling, the keyboard, search, unfolding and deletion make the
// rest as they come into reach.
#include "DrawerShot.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "support/FrameSteps.h"
#include "support/fakes/FakePointerSource.h"
#include "support/fakes/ManualClock.h"
#include "ui/drawer/DrawerList.h"
#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/HistoryDrawerController.h"
#include "ui/drawer/HistoryDrawerModel.h"
#include "ui/drawer/HistoryDrawerView.h"
#include "ui/kit/widgets/ClampedLabel.h"
#include "ui/kit/widgets/GlassButton.h"
#include "ui/shared/OverlayPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace nolvea;
using Kind = HistoryEntry::Kind;

namespace {

constexpr int kFull = 300;

// The store's cap of entries, newest first, three an hour back over several days; every
// seventh says enough to fill two lines of its row.
void fill(HistoryStore& history, const QDateTime& now) {
    for (int i = kFull - 1; i >= 0; --i) {
        const QString said =
            i % 7 == 0 ? QStringLiteral("manda um e-mail pra Maria dizendo que eu chego atrasado "
                                        "hoje porque o trem parou na estação (%1)")
                             .arg(i)
                       : QStringLiteral("nota %1").arg(i);
        HistoryEntry e =
            HistoryEntry::make(i % 3 == 0 ? Kind::agent : Kind::dictation,
                               i % 4 == 0 ? QString() : QStringLiteral("Kate"), said, said);
        e.date = now.addSecs(-1200 * i);
        history.add(e);
    }
}

int countRows(const QWidget& w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return int(w.findChildren<DrawerRow*>().size());
}

class FullDrawer : public test::FrameSteps {
protected:
    void SetUp() override {
        FrameSteps::SetUp();
        clock.setNow(QDateTime::currentDateTimeUtc());
        fill(history, clock.now());
        ASSERT_EQ(history.entries().size(), kFull);
    }
    void TearDown() override {
        view.reset();
        FrameSteps::TearDown();
    }

    void openView() {
        model.setOpen(true);
        view = std::make_unique<HistoryDrawerView>(model, history, AppSettings::shared(),
                                                   [this] { model.setOpen(false); });
        view->resize(400, 900);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QScrollArea* scrollArea() const {
        return qobject_cast<QScrollArea*>(view->list()->parentWidget()->parentWidget());
    }
    QScrollBar* bar() const { return scrollArea()->verticalScrollBar(); }
    int viewHeight() const { return scrollArea()->viewport()->height(); }
    // Every made row lies in view or within a screenful of it.
    void expectOnlyNearRows() const {
        const int top = bar()->value() - viewHeight(), bottom = bar()->value() + 2 * viewHeight();
        for (DrawerRow* row : view->rows()) {
            EXPECT_LT(row->y(), bottom) << row->entry().transcript.toStdString();
            EXPECT_GT(row->y() + row->height(), top) << row->entry().transcript.toStdString();
        }
    }
    // The made rows stand one under the other as a column lays them out: each as tall as its
    // contents ask at the list's width, two points apart, titles between days.
    void expectAColumn() const {
        QList<QWidget*> made;
        for (QWidget* w : view->list()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && !view->leavingRows().contains(qobject_cast<DrawerRow*>(w)))
                made << w;
        std::sort(made.begin(), made.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        for (qsizetype i = 0; i < made.size(); ++i) {
            QWidget* w = made[i];
            EXPECT_EQ(w->width(), view->list()->width());
            const int hint =
                w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
            EXPECT_EQ(w->height(), hint);
            if (i == 0) continue;
            // Neighbours are two points apart; a wider gap holds what is not made.
            const int gap = w->y() - (made[i - 1]->geometry().bottom() + 1);
            EXPECT_GE(gap, DrawerList::kSpacing);
            if (gap < 16) EXPECT_EQ(gap, DrawerList::kSpacing);
        }
    }
    // Lets the motion end and the layouts settle: a row's new height reaches the list one pass
    // of the event loop after the row took it.
    void finishMotion() {
        clock.advance(std::chrono::seconds(2));
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void screenshot(const QString& name) {
        test::saveDrawerShot(*view, QStringLiteral("300-") + name);
    }
    QList<QUuid> madeIDs() const {
        QList<QUuid> out;
        for (DrawerRow* row : view->rows())
            out << row->entry().id;
        return out;
    }

    QTemporaryDir dir;
    HistoryStore history{dir.path() + QStringLiteral("/history.json")};
    HistoryDrawerModel model;
    std::unique_ptr<HistoryDrawerView> view;
};

} // namespace

// Made at launch, the drawer holds no row until it first opens, whether or not the edge may
// open it; open, only what is near the view; closed and out of sight, only the rows that
// showed, which the next look shows again in their places.
TEST_F(FullDrawer, NoRowExistsUntilTheDrawerOpensAndOnlyThoseSeenStayAfterItHides) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "edge trigger on" : "edge trigger off");
        AppSettings::shared().setHistoryDrawerEnabled(enabled);
        auto pointer = std::make_shared<test::FakePointerSource>(QList<QRect>{{0, 0, 1920, 1080}});
        pointer->moveTo({900, 500});
        HistoryDrawerController controller(HistoryDrawerController::Options{
            .pointer = pointer, .settings = AppSettings::shared(), .history = history});
        QWidget& drawer = controller.view();
        // A dictation arriving while it is closed makes nothing either.
        history.add(HistoryEntry::make(Kind::dictation, QStringLiteral("Kate"),
                                       QStringLiteral("mais uma"), QStringLiteral("Mais uma.")));
        clock.advance(std::chrono::seconds(5));
        EXPECT_EQ(countRows(drawer), 0);
        EXPECT_TRUE(controller.view().rows().isEmpty());
        for (const QLabel* label : drawer.findChildren<QLabel*>())
            EXPECT_FALSE(controller.view().groupTitles().contains(label->text()))
                << "no day title either: " << label->text().toStdString();

        controller.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.panel()));
        const int made = countRows(drawer);
        EXPECT_GT(made, 5);
        EXPECT_LT(made, 60) << "only the rows near the view";
        EXPECT_EQ(controller.view().rows().front()->entry().transcript, u"mais uma");

        auto* scroll =
            qobject_cast<QScrollArea*>(controller.view().list()->parentWidget()->parentWidget());
        ASSERT_TRUE(scroll);
        QSet<QUuid> seen;
        for (DrawerRow* row : controller.view().rows())
            if (row->y() < scroll->viewport()->height()) seen.insert(row->entry().id);
        ASSERT_LT(seen.size(), made);

        controller.close();
        clock.advance(std::chrono::seconds(2));
        EXPECT_FALSE(controller.panel().isVisible());
        EXPECT_EQ(countRows(drawer), seen.size());
        for (DrawerRow* row : controller.view().rows())
            EXPECT_TRUE(seen.contains(row->entry().id)) << row->entry().transcript.toStdString();

        // What arrives meanwhile goes on top when it opens again, the kept rows under it.
        history.add(HistoryEntry::make(Kind::dictation, QStringLiteral("Kate"),
                                       QStringLiteral("mais outra"),
                                       QStringLiteral("Mais outra.")));
        controller.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controller.panel()));
        const QList<DrawerRow*> again = controller.view().rows();
        ASSERT_GT(again.size(), 5);
        EXPECT_EQ(again.front()->entry().transcript, u"mais outra");
        for (qsizetype i = 1; i < again.size(); ++i)
            EXPECT_GE(again[i]->y(), again[i - 1]->geometry().bottom() + DrawerList::kSpacing);
        EXPECT_LT(countRows(drawer), 60);
        controller.close();
        clock.advance(std::chrono::seconds(2));
        history.remove(history.entries().front());
        history.remove(history.entries().front());
    }
    AppSettings::shared().setHistoryDrawerEnabled(true);
}

// Scrolling down makes the rows coming into reach and lets go of those left a screenful
// behind; all the way down the last entry is there and ends the list, and back up the
// first rows are made again where they stood.
TEST_F(FullDrawer, ScrollingMakesTheRowsComingIntoReachAndLetsGoOfThoseLeftBehind) {
    openView();
    const QList<QUuid> first = madeIDs();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.front(), history.entries().front().id);
    expectOnlyNearRows();
    expectAColumn();
    screenshot(QStringLiteral("topo"));
    const QRect topRow = view->rows().front()->geometry();

    for (const double to : {0.5, 1.0, 0.0}) {
        SCOPED_TRACE(to);
        // A wheel's worth at a time, as a person scrolls; the end moves as the rows made on the
        // way take their heights.
        const auto target = [&] { return int(bar()->maximum() * to); };
        for (int step = 0; step < 1000 && bar()->value() != target(); ++step) {
            const int left = target() - bar()->value();
            bar()->setValue(bar()->value() + std::clamp(left, -120, 120));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(bar()->value(), target());
        EXPECT_LT(countRows(*view), 60);
        expectOnlyNearRows();
        expectAColumn();
        screenshot(QStringLiteral("rolada-%1").arg(int(to * 100)));
        if (to == 1.0) {
            EXPECT_EQ(madeIDs().back(), history.entries().back().id);
            EXPECT_FALSE(madeIDs().contains(history.entries().front().id));
            const QRect last = view->rows().back()->geometry();
            EXPECT_EQ(last.bottom() + 1 + DrawerList::kBottom, view->list()->height())
                << "the last row ends the list";
        }
    }
    // Back at the top, the first rows are made again where they stood.
    EXPECT_EQ(madeIDs().front(), history.entries().front().id);
    EXPECT_EQ(view->rows().front()->geometry(), topRow);
}

// By keyboard alone through the whole history: each Tab reaches the next entry's row, made as
// the focus comes to it, with the list scrolled to show it; past the last, the header's
// buttons; and Backtab from them comes back to the last row.
TEST_F(FullDrawer, TabWalksThroughEveryEntryMakingRowsAsTheFocusMovesOn) {
    openView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->searchField()->setFocus();
    int mostMade = 0;
    for (int i = 0; i < kFull; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        auto* row = qobject_cast<DrawerRow*>(at->parentWidget());
        ASSERT_NE(row, nullptr) << "step " << i << ": " << at->accessibleName().toStdString();
        ASSERT_EQ(row->entry().id, history.entries()[i].id) << "step " << i;
        const QRect seen(QPoint(0, bar()->value()), scrollArea()->viewport()->size());
        EXPECT_TRUE(seen.contains(QRect(at->mapTo(view->list(), QPoint()), at->size())))
            << "step " << i;
        mostMade = std::max(mostMade, countRows(*view));
        if (i == 40) screenshot(QStringLiteral("teclado"));
    }
    EXPECT_LT(mostMade, 60);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->clearButton());

    // Back from the top of the list: the search field; from the header: the last row.
    bar()->setValue(0);
    QTest::keyClick(view->clearButton(), Qt::Key_Backtab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    auto* last = qobject_cast<DrawerRow*>(QApplication::focusWidget()->parentWidget());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->entry().id, history.entries().back().id);
    view->searchField()->setFocus();
    bar()->setValue(bar()->maximum() / 2);
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(QApplication::focusWidget()->accessibleName().startsWith(
        history.entries().front().transcript + QStringLiteral(" — ")))
        << "Tab into the list starts at its first row, wherever it was scrolled";
    EXPECT_EQ(bar()->value(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), view->searchField());

    // Unfolded, a row's copy and delete come between it and the next row.
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QStringList walk;
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << QApplication::focusWidget()->accessibleName().section(QStringLiteral(" — "), 0, 0);
    }
    EXPECT_EQ(walk, (QStringList{"Copiar", "Apagar", history.entries()[1].transcript,
                                 history.entries()[2].transcript}));
}

// The arrows move the keyboard from row to row, Home and End to the first and last of the
// whole history, made as they are reached and brought into sight; Return unfolds as a click
// does, and Up from an unfolded row's buttons goes back to its header. Past either end the
// keyboard stays, and the list never scrolls under a row that keeps it.
TEST_F(FullDrawer, TheArrowsHomeAndEndMoveBetweenRowsAndReturnUnfolds) {
    openView();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->searchField()->setFocus();
    QTest::keyClick(view->searchField(), Qt::Key_Tab);
    const QList<HistoryEntry> entries = history.entries();
    const auto at = [&] {
        QWidget* w = QApplication::focusWidget();
        const auto* row = w ? qobject_cast<const DrawerRow*>(w->parentWidget()) : nullptr;
        if (!row || w != row->header()) return -1;
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].id == row->entry().id) return i;
        return -1;
    };
    const auto inSight = [&] {
        QWidget* w = QApplication::focusWidget();
        const QRect seen(QPoint(0, bar()->value()), scrollArea()->viewport()->size());
        return seen.contains(QRect(w->mapTo(view->list(), QPoint()), w->size()));
    };
    ASSERT_EQ(at(), 0);
    const struct {
        const char* name;
        Qt::Key key;
        int to;
    } steps[] = {
        {"up at the first row", Qt::Key_Up, 0},
        {"down", Qt::Key_Down, 1},
        {"down", Qt::Key_Down, 2},
        {"up", Qt::Key_Up, 1},
        {"end", Qt::Key_End, kFull - 1},
        {"down at the last row", Qt::Key_Down, kFull - 1},
        {"up from the last", Qt::Key_Up, kFull - 2},
        {"home", Qt::Key_Home, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = bar()->value();
        QTest::keyClick(QApplication::focusWidget(), step.key);
        finishMotion();
        EXPECT_EQ(at(), step.to);
        EXPECT_TRUE(inSight());
        if (at() == step.to && step.to == 0 && step.key == Qt::Key_Up)
            EXPECT_EQ(bar()->value(), before) << "the list scrolled under the first row";
        expectOnlyNearRows();
    }
    EXPECT_LT(countRows(*view), 60);
    // Down all through a day and more: across the days' titles, one row a press.
    for (int i = 1; i <= 80; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        ASSERT_EQ(at(), i);
        ASSERT_TRUE(inSight()) << "row " << i;
    }
    ASSERT_GT(view->groupTitles().size(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);

    // Return unfolds the row the keyboard is on; from its buttons Up goes back to its header.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(at(), 5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(model.expandedID(), entries[5].id);
    finishMotion();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Copiar"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(at(), 5);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(at(), 6);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(model.expandedID().has_value());
}

// Search, unfolding, copying and deleting far down a full history: the search lists what it
// keeps from the top, an unfolded row stays unfolded while it scrolls out of reach and back,
// a copied row still says so when made again, and a deleted one leaves its day's list.
TEST_F(FullDrawer, SearchUnfoldCopyAndDeleteFarDownTheList) {
    openView();
    // Every seventh entry says "trem".
    QTest::keyClicks(view->searchField(), QStringLiteral("trem"));
    ASSERT_EQ(view->list()->entryCount(), (kFull + 6) / 7);
    EXPECT_EQ(bar()->value(), 0);
    for (DrawerRow* row : view->rows())
        EXPECT_TRUE(row->entry().transcript.contains(u"trem"));
    expectOnlyNearRows();
    expectAColumn();
    view->searchClearButton()->click();
    ASSERT_EQ(view->list()->entryCount(), kFull);

    // Far down, a row unfolds; it stays made and unfolded while the list scrolls away.
    bar()->setValue(bar()->maximum() * 3 / 4);
    QCoreApplication::processEvents();
    DrawerRow* far = view->rows()[view->rows().size() / 2];
    const QUuid farID = far->entry().id;
    QTest::mouseClick(far->header(), Qt::LeftButton, {}, {300, 10});
    finishMotion();
    ASSERT_TRUE(far->isExpanded());
    expectAColumn();
    QTest::mouseClick(far->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), far->entry().output);
    bar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(madeIDs().contains(farID));
    EXPECT_TRUE(far->isExpanded());
    expectAColumn();
    bar()->setValue(view->list()->entryGeometry(farID).y());
    QCoreApplication::processEvents();
    QTest::mouseClick(far->header(), Qt::LeftButton, {}, {300, 10});
    finishMotion();

    bar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(madeIDs().contains(farID)) << "a folded row out of reach goes";
    bar()->setValue(view->list()->entryGeometry(farID).y());
    QCoreApplication::processEvents();
    ASSERT_TRUE(madeIDs().contains(farID));
    far = view->rows()[madeIDs().indexOf(farID)];
    QTest::mouseClick(far->header(), Qt::LeftButton, {}, {300, 10});
    ASSERT_NE(far->copyButton(), nullptr);
    EXPECT_EQ(far->copyButton()->look().title, QStringLiteral("Copiado"));

    // Deleted, it fades where it stood while the others close up under it.
    finishMotion();
    const QUuid below = madeIDs()[madeIDs().indexOf(farID) + 1];
    const int stood = far->y();
    QTest::mouseClick(far->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(history.entries().size(), kFull - 1);
    EXPECT_EQ(view->list()->entryCount(), kFull - 1);
    EXPECT_FALSE(madeIDs().contains(farID));
    EXPECT_EQ(view->leavingRows().size(), 1);
    EXPECT_EQ(view->rows()[madeIDs().indexOf(below)]->y(), stood);
    finishMotion();
    EXPECT_TRUE(view->leavingRows().isEmpty());
    expectAColumn();
}

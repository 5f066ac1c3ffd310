#pragma once

#include "support/Clock.h"
#include "ui/drawer/HistoryDrawerPresentation.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace nolvea {

class WidgetTransition;
class AppSettings;
class DrawerCountsLabel;
class DrawerList;
class DrawerTextMeasures;
class DrawerRow;
class ReplaceTransition;
class WidthMotion;
class GlassButton;
class HistoryDrawerModel;
class HistoryStore;

// The drawer's content: one card with the title and counts, clear-all and close, the search
// field, and the history grouped by day, each row expanding into its conversation. It keeps
// nothing of its own but which rows were copied. Its rows exist only while it shows.
class HistoryDrawerView : public QWidget {
    Q_OBJECT

public:
    static constexpr Clock::Duration kClearWindow{3000};

    HistoryDrawerView(HistoryDrawerModel& model, HistoryStore& history, AppSettings& settings,
                      std::function<void()> close, QWidget* parent = nullptr);
    ~HistoryDrawerView() override;

    QWidget* card() const { return m_card; }
    DrawerCountsLabel* counts() const { return m_counts; }
    GlassButton* clearButton() const { return m_clear; }
    // The clear-all label's cross-fade between the trash and its question.
    ReplaceTransition& clearChange() const { return *m_clearChange; }
    // Its width moving with the cross-fade from the round trash to the question and back.
    WidthMotion& clearWidth() const { return *m_clearWidth; }
    GlassButton* closeButton() const { return m_close; }
    QLineEdit* searchField() const { return m_search; }
    GlassButton* searchClearButton() const { return m_searchClear; }
    QWidget* emptyState() const { return m_empty; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyHint() const { return m_emptyHint; }
    // The rows made now: those in view and a screenful around them, none while it is closed.
    QList<DrawerRow*> rows() const;
    DrawerList* list() const { return m_list; }
    // Rows of deleted entries still fading away.
    QList<DrawerRow*> leavingRows() const { return m_leaving; }
    QStringList groupTitles() const;
    bool isConfirmingClear() const { return m_confirmingClear; }
    // The card's way in and out.
    WidgetTransition& cardMotion() const { return *m_cardMotion; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The card's sections, top to bottom.
    QLayout* buildHeader();
    QWidget* buildSearch();
    QWidget* buildList();
    QWidget* buildEmpty();
    // What the card shows now; each refresh below applies its part of it.
    HistoryDrawerPresentation presentation() const;
    void rebuild();
    void refreshHeader();
    void refreshHeader(const HistoryDrawerPresentation& p);
    void refreshExpanded();
    void pressClear();
    void openChanged();
    void leave(DrawerRow* row);
    DrawerRow* makeRow(const HistoryDrawerPresentation::Row& r, QWidget* parent);

    HistoryDrawerModel& m_model;
    HistoryStore& m_history;
    AppSettings& m_settings;
    std::function<void()> m_closeDrawer;
    QWidget* m_card;
    DrawerCountsLabel* m_counts;
    GlassButton* m_clear;
    ReplaceTransition* m_clearChange;
    WidthMotion* m_clearWidth;
    GlassButton* m_close;
    QLineEdit* m_search;
    GlassButton* m_searchClear;
    WidgetTransition* m_cardMotion;
    WidgetTransition* m_searchClearMotion;
    QScrollArea* m_scroll;
    DrawerList* m_list;
    QWidget* m_empty;
    QLabel* m_emptySymbol;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    QList<DrawerRow*> m_leaving;
    // Rows are made and let go as they scroll: what one was told outlives it.
    QSet<QUuid> m_copied;
    // And so do the measures of their previews.
    std::shared_ptr<DrawerTextMeasures> m_textMeasures;
    bool m_confirmingClear = false;
    std::unique_ptr<ClockTimer> m_clearTimer;
};

} // namespace nolvea

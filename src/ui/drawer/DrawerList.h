#pragma once

#include "ui/drawer/HistoryDrawerPresentation.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QWidgetItemV2;

namespace nolvea {

class DrawerRow;

// The drawer's day titles and rows, one under the other as a column lays them out, inside a
// scroll area. Only those in view and a screenful above and below exist as widgets; the others
// are known by their height alone, measured once they were shown or guessed from those that
// were. Rows are made as they scroll into view or the keyboard reaches them, and go once far out
// of it; while inactive nothing is made at all, and only what was last in view is kept. The
// keyboard moves from row to row with the arrows, Home and End, as with Tab.
class DrawerList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpacing = 2;
    static constexpr int kBottom = 8;

    // Makes the row of an entry inside `parent`: made there, it takes its style and fonts once
    // instead of again on moving in.
    using MakeRow =
        std::function<DrawerRow*(const HistoryDrawerPresentation::Row&, QWidget* parent)>;

    // Sets itself as `scroll`'s content.
    DrawerList(QScrollArea& scroll, MakeRow makeRow);
    ~DrawerList() override;

    // What to list. The rows of entries still listed stay as they are; those of entries no
    // longer listed are handed back, still where they were drawn, for the caller to let go.
    QList<DrawerRow*> setGroups(const QList<HistoryDrawerPresentation::Group>& groups);
    // Inactive, it makes nothing and lets go of every row and title it made but those in view.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The rows made now, in the list's order.
    QList<DrawerRow*> rows() const;
    // The titles of every group listed, made or not.
    QStringList groupTitles() const;
    // How many entries are listed.
    int entryCount() const;
    // Where the entry of `id` is, in the list's own coordinates, made or not.
    QRect entryGeometry(const QUuid& id) const;

    // Tab arriving from outside the list at one of its rows goes to the first row (or, going
    // back, to the last row's last button), wherever the focus chain holds them. True when the
    // move from `from` was taken here.
    bool enter(QWidget* from, bool next);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    // Up and Down move between the rows' headers, Home and End to the first and last.
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Item;

    void relayout(bool keepInView);
    void fill();
    void make(Item& item);
    void drop(Item& item);
    bool holds(const Item& item) const;
    int guess(const Item& item) const;
    int measure(const Item& item) const;
    int rowIndexOf(const QWidget* w) const;
    DrawerRow* rowAt(int index);
    QWidget* nextStop(QWidget* from, bool next, bool outside) const;
    // Scrolls the row at `index`, where the keyboard went to `focused`, into sight.
    void showWithTitle(int index, QWidget* focused);
    int viewHeight() const;

    QScrollArea& m_scroll;
    MakeRow m_makeRow;
    std::vector<Item> m_items;
    // Heights of folded rows once measured, at `m_width`.
    QHash<QUuid, int> m_known;
    int m_width = -1;
    int m_rowGuess = -1;
    int m_titleHeight[2] = {-1, -1}; // the first group's, the others'
    bool m_active = false;
    bool m_busy = false;
    bool m_around = false;       // making the rows around the view too
    bool m_aroundPosted = false; // asked to, after the next frame
};

} // namespace nolvea

/*
 * Places the layout's visible items in rows through the static arrange, which is pure geometry
 * shared by the size queries and by setGeometry, so the height a layout is promised matches how
 * the items are placed. itemSizes collects the size hints of the non-empty items in order, and can
 * swap the last one's width for its minimum width. setGeometry pairs the resulting frames with
 * those same non-empty items by index, and can stretch the last frame to the right edge.
 */
#include "ui/kit/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace nolvea {

FlowLayout::FlowLayout(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the items the layout owns; takeAt(0) returns null once the list is empty, which ends the
// loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

FlowLayout::Arrangement FlowLayout::arrange(const QList<QSize>& sizes, int width, int spacing,
                                            QPoint origin) {
    Arrangement out;
    // kUnlimited lays everything on one row; the 64-bit sums keep origin plus width from
    // overflowing int.
    const qint64 limit =
        width == kUnlimited ? std::numeric_limits<qint64>::max() : qint64(origin.x()) + width;
    qint64 x = origin.x();
    int y = origin.y();
    int rowHeight = 0;
    int widest = 0;
    for (const QSize& s : sizes) {
        // Strictly past the limit: an item ending on it stays.
        if (x > origin.x() && x + s.width() > limit) {
            x = origin.x();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        out.frames.append(QRect(QPoint(int(x), y), s));
        widest = std::max(widest, int(x + s.width() - origin.x()));
        x += s.width() + spacing;
        rowHeight = std::max(rowHeight, s.height());
    }
    out.size = sizes.isEmpty() ? QSize(0, 0) : QSize(widest, y - origin.y() + rowHeight);
    return out;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSize> FlowLayout::itemSizes() const {
    QList<QSize> sizes;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) sizes.append(item->sizeHint());
    if (m_lastFillsRow && !sizes.isEmpty()) {
        QLayoutItem* last = nullptr;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty()) last = item;
        // This cannot be null, because a non-empty sizes list means some non-empty item exists.
        sizes.last().setWidth(last->minimumSize().width());
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(itemSizes(), width, m_spacing).size.height();
}

QSize FlowLayout::sizeHint() const {
    return arrange(itemSizes(), kUnlimited, m_spacing).size;
}

// Each item can sit on a row of its own, so the minimum is the largest width and largest height of
// any one item.
QSize FlowLayout::minimumSize() const {
    QSize widest(0, 0);
    for (const QSize& s : itemSizes())
        widest = widest.expandedTo(s);
    return widest;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty()) shown.append(item);
    Arrangement a = arrange(itemSizes(), rect.width(), m_spacing, rect.topLeft());
    if (m_lastFillsRow && !a.frames.isEmpty()) {
        QRect& last = a.frames.last();
        last.setRight(std::max(last.right(), rect.right()));
    }
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(a.frames[i]);
}

} // namespace nolvea

#include "ui/drawer/DrawerList.h"

#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/DrawerTokens.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayoutItem>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace nolvea {

namespace {

// Asks for the rows around the view once the frame now due is drawn: posted below the
// priority of the window's update request.
const QEvent::Type kMakeAround = QEvent::Type(QEvent::registerEventType());

} // namespace

struct DrawerList::Item {
    bool isTitle = false;
    bool first = false; // the first group's title sits flush with the top
    QString title;
    HistoryDrawerPresentation::Row row;
    int y = 0;
    int height = 0;
    QWidget* widget = nullptr;
    // Its size hints as a column reads them, kept until the widget says they changed.
    std::unique_ptr<QWidgetItemV2> hints;
};

DrawerList::DrawerList(QScrollArea& scroll, MakeRow makeRow)
    : m_scroll(scroll)
    , m_makeRow(std::move(makeRow)) {
    setAutoFillBackground(false);
    // The list sizes itself: as wide as the view, as tall as what it lists.
    m_scroll.setWidgetResizable(false);
    m_scroll.setWidget(this);
    setAutoFillBackground(false); // the scroll area turned it on
    m_scroll.viewport()->installEventFilter(this);
    connect(m_scroll.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
}

DrawerList::~DrawerList() = default;

QList<DrawerRow*> DrawerList::setGroups(const QList<HistoryDrawerPresentation::Group>& groups) {
    QHash<QUuid, DrawerRow*> made;
    for (Item& item : m_items) {
        if (!item.widget) continue;
        item.hints.reset();
        if (item.isTitle) {
            // Hidden at once: a title would stay drawn where it stood until it is deleted.
            item.widget->hide();
            item.widget->deleteLater();
        } else {
            made.insert(item.row.entry.id, static_cast<DrawerRow*>(item.widget));
        }
        item.widget = nullptr;
    }
    m_items.clear();
    for (const HistoryDrawerPresentation::Group& g : groups) {
        Item& title = m_items.emplace_back();
        title.isTitle = true;
        title.first = m_items.size() == 1;
        title.title = g.title;
        for (const HistoryDrawerPresentation::Row& r : g.rows) {
            Item& item = m_items.emplace_back();
            item.row = r;
            if (DrawerRow* row = made.take(r.entry.id)) {
                item.widget = row;
                item.hints = std::make_unique<QWidgetItemV2>(row);
            }
        }
    }
    QList<DrawerRow*> gone;
    for (DrawerRow* row : std::as_const(made))
        gone.append(row);
    // What shows at the top of the view stays there only while the same things are listed.
    relayout(false);
    fill();
    return gone;
}

void DrawerList::setActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    if (!active) {
        // Out of sight, only what showed stays, for the next look to show at once.
        const int top = m_scroll.verticalScrollBar()->value(), bottom = top + viewHeight();
        for (Item& item : m_items)
            if (item.y >= bottom || item.y + item.height <= top) drop(item);
    }
    relayout(false);
    fill();
}

QList<DrawerRow*> DrawerList::rows() const {
    QList<DrawerRow*> out;
    for (const Item& item : m_items)
        if (!item.isTitle && item.widget) out.append(static_cast<DrawerRow*>(item.widget));
    return out;
}

QStringList DrawerList::groupTitles() const {
    QStringList out;
    for (const Item& item : m_items)
        if (item.isTitle) out.append(item.title);
    return out;
}

int DrawerList::entryCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const Item& item) { return !item.isTitle; }));
}

QRect DrawerList::entryGeometry(const QUuid& id) const {
    for (const Item& item : m_items)
        if (!item.isTitle && item.row.entry.id == id) return {0, item.y, width(), item.height};
    return {};
}

int DrawerList::viewHeight() const {
    return m_scroll.viewport()->height();
}

int DrawerList::guess(const Item& item) const {
    if (item.isTitle) return m_titleHeight[item.first ? 0 : 1];
    const auto known = m_known.constFind(item.row.entry.id);
    return known != m_known.cend() ? *known : m_rowGuess;
}

int DrawerList::measure(const Item& item) const {
    // As a column of these widgets gives each: the height for the width where it depends on it,
    // the preferred height otherwise, within the widget's least and most.
    const QWidgetItemV2& hints = *item.hints;
    const int h =
        hints.hasHeightForWidth() ? hints.heightForWidth(m_width) : hints.sizeHint().height();
    return std::max(h, 0);
}

void DrawerList::relayout(bool keepInView) {
    // Out of sight nothing is placed: the next look lays the list out afresh.
    if (m_busy || !m_active) return;
    m_busy = true;
    const int width = m_scroll.viewport()->width();
    if (width != m_width) {
        m_width = width;
        m_known.clear();
        m_rowGuess = -1;
        m_titleHeight[0] = m_titleHeight[1] = -1;
    }
    // The first item in view stays where it is seen while those above it take their heights.
    QScrollBar* bar = m_scroll.verticalScrollBar();
    const int value = bar->value();
    int anchor = -1, offset = 0;
    if (keepInView && value > 0)
        for (int i = 0; i < int(m_items.size()); ++i)
            if (m_items[std::size_t(i)].y + m_items[std::size_t(i)].height > value) {
                anchor = i;
                offset = m_items[std::size_t(i)].y - value;
                break;
            }
    for (Item& item : m_items) {
        if (!item.widget) continue;
        item.height = measure(item);
        if (item.isTitle) {
            m_titleHeight[item.first ? 0 : 1] = item.height;
        } else {
            const auto* row = static_cast<const DrawerRow*>(item.widget);
            if (!row->isExpanded() && !row->detail())
                m_known.insert(item.row.entry.id, item.height);
        }
    }
    // A row not yet made is guessed as tall as those measured are on average; before any was,
    // as one with two lines of preview. A title, as one of its font.
    if (!m_known.isEmpty()) {
        qint64 sum = 0;
        for (int h : std::as_const(m_known))
            sum += h;
        m_rowGuess = int(sum / m_known.size());
    } else {
        m_rowGuess = 2 * QFontMetrics(DrawerTokens::preview().font()).height() + 3 +
                     QFontMetrics(DrawerTokens::meta(false).font()).height() + 16;
    }
    for (const int at : {0, 1})
        if (m_titleHeight[at] < 0)
            m_titleHeight[at] =
                QFontMetrics(DrawerTokens::groupTitle().font()).height() + (at == 0 ? 0 : 14) + 4;
    int y = 0;
    for (Item& item : m_items) {
        if (!item.widget) item.height = guess(item);
        item.y = y;
        y += item.height + kSpacing;
    }
    const int total = m_items.empty() ? 0 : y - kSpacing + kBottom;
    resize(std::max(width, 0), std::max(total, viewHeight()));
    for (Item& item : m_items)
        if (item.widget) item.widget->setGeometry(0, item.y, width, item.height);
    if (anchor >= 0) bar->setValue(m_items[std::size_t(anchor)].y - offset);
    m_busy = false;
}

bool DrawerList::holds(const Item& item) const {
    if (item.isTitle || !item.widget) return false;
    // The row the keyboard is on and the one unfolded (or folding) stay as they are.
    const auto* row = static_cast<const DrawerRow*>(item.widget);
    const QWidget* focus = QApplication::focusWidget();
    return row->isExpanded() || row->detail() || (focus && row->isAncestorOf(focus));
}

void DrawerList::fill() {
    if (m_busy) return;
    // What shows is made at once; the screenful above and below it after the frame that shows
    // it, so the first look waits only for what it shows. Rows go once a screenful away.
    bool around = false;
    for (int pass = 0; pass < 8; ++pass) {
        const int view = viewHeight();
        if (!m_active || view <= 0 || m_width <= 0) return;
        const int value = m_scroll.verticalScrollBar()->value();
        const auto within = [](const Item& item, int top, int bottom) {
            return item.y < bottom && item.y + item.height > top;
        };
        bool made = false;
        for (Item& item : m_items) {
            const bool near = within(item, value - view, value + 2 * view);
            const bool shown = within(item, value, value + view);
            if (!item.widget && (shown || (near && m_around))) {
                make(item);
                made = true;
            } else if (!item.widget && near) {
                around = true;
            } else if (!near && item.widget && !holds(item)) {
                drop(item);
            }
        }
        if (!made) break;
        relayout(true);
    }
    if (around && !m_aroundPosted) {
        m_aroundPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kMakeAround), Qt::LowEventPriority - 1);
    }
}

void DrawerList::make(Item& item) {
    if (item.isTitle) {
        QLabel* title = DrawerTokens::groupTitle().label(item.title);
        title->setContentsMargins(8, item.first ? 0 : 14, 0, 4);
        title->setParent(this);
        item.widget = title;
    } else {
        item.widget = m_makeRow(item.row, this);
    }
    // Measured as it will be drawn: polishing may give its texts another font.
    item.widget->ensurePolished();
    item.hints = std::make_unique<QWidgetItemV2>(item.widget);
    item.height = measure(item);
    item.widget->setGeometry(0, item.y, m_width, item.height);
    item.widget->show();
}

void DrawerList::drop(Item& item) {
    if (!item.widget) return;
    item.hints.reset();
    item.widget->hide();
    item.widget->deleteLater();
    item.widget = nullptr;
}

int DrawerList::rowIndexOf(const QWidget* w) const {
    for (int i = 0; i < int(m_items.size()); ++i) {
        const Item& item = m_items[std::size_t(i)];
        if (!item.isTitle && item.widget && (item.widget == w || item.widget->isAncestorOf(w)))
            return i;
    }
    return -1;
}

DrawerRow* DrawerList::rowAt(int index) {
    Item& item = m_items[std::size_t(index)];
    if (!item.widget) {
        make(item);
        relayout(true);
    }
    return static_cast<DrawerRow*>(item.widget);
}

// The next widget Tab (or Backtab) reaches from `from`, as the window's focus chain orders them;
// with `outside`, past the list's own.
QWidget* DrawerList::nextStop(QWidget* from, bool next, bool outside) const {
    for (QWidget* w = from;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        if (outside && (w == this || isAncestorOf(w))) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(w->window()) &&
            w->isEnabled() && w->window() == from->window())
            return w;
    }
}

bool DrawerList::enter(QWidget* from, bool next) {
    if (!from || isAncestorOf(from)) return false;
    QWidget* to = nextStop(from, next, false);
    if (!to || !isAncestorOf(to)) return false;
    int index = -1;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (!m_items[std::size_t(i)].isTitle) {
            index = i;
            if (next) break;
        }
    if (index < 0) return false;
    const QList<QWidget*> stops = rowAt(index)->tabStops();
    (next ? stops.front() : stops.back())
        ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool DrawerList::focusNextPrevChild(bool next) {
    QWidget* from = QApplication::focusWidget();
    const int index = from ? rowIndexOf(from) : -1;
    if (index < 0) return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // Through the row's own buttons first.
    const QList<QWidget*> stops =
        static_cast<DrawerRow*>(m_items[std::size_t(index)].widget)->tabStops();
    const qsizetype at = stops.indexOf(from) + (next ? 1 : -1);
    if (stops.contains(from) && at >= 0 && at < stops.size()) {
        stops[at]->setFocus(reason);
        return true;
    }
    // Then on to the next row, made now if it was not.
    for (int i = index + (next ? 1 : -1); i >= 0 && i < int(m_items.size()); i += next ? 1 : -1) {
        if (m_items[std::size_t(i)].isTitle) continue;
        const QList<QWidget*> to = rowAt(i)->tabStops();
        (next ? to.front() : to.back())->setFocus(reason);
        return true;
    }
    // Past the last row (or before the first), out of the list.
    if (QWidget* out = nextStop(from, next, true)) {
        out->setFocus(reason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool DrawerList::event(QEvent* e) {
    if (e->type() == kMakeAround) {
        m_aroundPosted = false;
        m_around = true;
        fill();
        m_around = false;
        return true;
    }
    // A row's height changed (it unfolds or folds): the ones below follow it.
    if (e->type() == QEvent::LayoutRequest) {
        relayout(true);
        fill();
        return true;
    }
    return QWidget::event(e);
}

bool DrawerList::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_scroll.viewport() && e->type() == QEvent::Resize) {
        relayout(true);
        fill();
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace nolvea

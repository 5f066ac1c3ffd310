#include "ui/drawer/DrawerList.h"

#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/DrawerTokens.h"
#include "ui/kit/widgets/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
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

// A group's title, or an entry's row.
struct DrawerList::Item {
    std::optional<HistoryDrawerPresentation::Row> row; // none for a title
    QString title;
    bool first = false; // the first group's title sits flush with the top
    int y = 0;
    int height = 0;
    // What shows it, while made: a title's label or an entry's row.
    QLabel* label = nullptr;
    DrawerRow* view = nullptr;
    // Its size hints as a column reads them, kept until the widget says they changed.
    std::unique_ptr<QWidgetItemV2> hints;

    bool isTitle() const { return !row; }
    QWidget* widget() const {
        if (label) return label;
        return view;
    }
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
        item.hints.reset();
        if (item.label) {
            // Hidden at once: a title would stay drawn where it stood until it is deleted.
            item.label->hide();
            item.label->deleteLater();
        }
        if (item.view) made.insert(item.row->entry.id, item.view);
    }
    m_items.clear();
    for (const HistoryDrawerPresentation::Group& g : groups) {
        Item& title = m_items.emplace_back();
        title.first = m_items.size() == 1;
        title.title = g.title;
        for (const HistoryDrawerPresentation::Row& r : g.rows) {
            Item& item = m_items.emplace_back();
            item.row = r;
            if (DrawerRow* row = made.take(r.entry.id)) {
                item.view = row;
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
        if (item.view) out.append(item.view);
    return out;
}

QStringList DrawerList::groupTitles() const {
    QStringList out;
    for (const Item& item : m_items)
        if (item.isTitle()) out.append(item.title);
    return out;
}

int DrawerList::entryCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const Item& item) { return !item.isTitle(); }));
}

QRect DrawerList::entryGeometry(const QUuid& id) const {
    for (const Item& item : m_items)
        if (item.row && item.row->entry.id == id) return {0, item.y, width(), item.height};
    return {};
}

int DrawerList::viewHeight() const {
    return m_scroll.viewport()->height();
}

int DrawerList::guess(const Item& item) const {
    if (item.isTitle()) return m_titleHeight[item.first ? 0 : 1];
    const auto known = m_known.constFind(item.row->entry.id);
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
        if (item.label) {
            item.height = measure(item);
            m_titleHeight[item.first ? 0 : 1] = item.height;
        } else if (item.view) {
            item.height = measure(item);
            if (!item.view->isExpanded() && !item.view->detail())
                m_known.insert(item.row->entry.id, item.height);
        }
    }
    // A row not yet made is guessed as tall as those measured are on average; before any was,
    // as one with its preview's lines all full. A title, as one of its font.
    if (!m_known.isEmpty()) {
        qint64 sum = 0;
        for (int h : std::as_const(m_known))
            sum += h;
        m_rowGuess = int(sum / m_known.size());
    } else {
        m_rowGuess =
            DrawerTokens::kPreviewLines * QFontMetrics(DrawerTokens::preview().font()).height() +
            DrawerTokens::kRowTextGap + QFontMetrics(DrawerTokens::meta(false).font()).height() +
            2 * DrawerTokens::kRowPadding;
    }
    for (const int at : {0, 1})
        if (m_titleHeight[at] < 0) {
            const QMargins margins = DrawerTokens::groupTitleMargins(at == 0);
            m_titleHeight[at] = QFontMetrics(DrawerTokens::groupTitle().font()).height() +
                                margins.top() + margins.bottom();
        }
    int y = 0;
    for (Item& item : m_items) {
        if (!item.widget()) item.height = guess(item);
        item.y = y;
        y += item.height + kSpacing;
    }
    const int total = m_items.empty() ? 0 : y - kSpacing + kBottom;
    resize(std::max(width, 0), std::max(total, viewHeight()));
    for (Item& item : m_items)
        if (QWidget* w = item.widget()) w->setGeometry(0, item.y, width, item.height);
    if (anchor >= 0) bar->setValue(m_items[std::size_t(anchor)].y - offset);
    m_busy = false;
}

bool DrawerList::holds(const Item& item) const {
    if (!item.view) return false;
    // The row the keyboard is on and the one unfolded (or folding) stay as they are.
    const QWidget* focus = QApplication::focusWidget();
    return item.view->isExpanded() || item.view->detail() ||
           (focus && item.view->isAncestorOf(focus));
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
            if (!item.widget() && (shown || (near && m_around))) {
                make(item);
                made = true;
            } else if (!item.widget() && near) {
                around = true;
            } else if (!near && item.widget() && !holds(item)) {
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
    if (item.isTitle()) {
        item.label = DrawerTokens::groupTitle().label(item.title);
        item.label->setContentsMargins(DrawerTokens::groupTitleMargins(item.first));
        item.label->setParent(this);
    } else {
        item.view = m_makeRow(*item.row, this);
    }
    QWidget* made = item.widget();
    // Measured as it will be drawn: polishing may give its texts another font.
    made->ensurePolished();
    item.hints = std::make_unique<QWidgetItemV2>(made);
    item.height = measure(item);
    made->setGeometry(0, item.y, m_width, item.height);
    made->show();
}

void DrawerList::drop(Item& item) {
    QWidget* made = item.widget();
    if (!made) return;
    item.hints.reset();
    made->hide();
    made->deleteLater();
    item.label = nullptr;
    item.view = nullptr;
}

int DrawerList::rowIndexOf(const QWidget* w) const {
    for (int i = 0; i < int(m_items.size()); ++i) {
        const DrawerRow* row = m_items[std::size_t(i)].view;
        if (row && (row == w || row->isAncestorOf(w))) return i;
    }
    return -1;
}

DrawerRow* DrawerList::rowAt(int index) {
    Item& item = m_items[std::size_t(index)];
    if (!item.view) {
        make(item);
        relayout(true);
    }
    return item.view;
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
        if (!m_items[std::size_t(i)].isTitle()) {
            index = i;
            if (next) break;
        }
    if (index < 0) return false;
    const QList<QWidget*> stops = rowAt(index)->tabStops();
    QWidget* stop = next ? stops.front() : stops.back();
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    showWithTitle(index, stop);
    return true;
}

void DrawerList::showWithTitle(int index, QWidget* focused) {
    // The first row shows under its day's title, at the top of the list.
    bool first = true;
    for (int i = 0; i < index && first; ++i)
        first = m_items[std::size_t(i)].isTitle();
    if (first) {
        m_scroll.verticalScrollBar()->setValue(0);
        return;
    }
    // A row far from the view was placed by guessed heights: once those around it are made and
    // measured, it is brought into sight again, ring and all.
    m_scroll.ensureWidgetVisible(focused, 0, FocusRing::kOutset + 8);
}

bool DrawerList::focusNextPrevChild(bool next) {
    QWidget* from = QApplication::focusWidget();
    const int index = from ? rowIndexOf(from) : -1;
    if (index < 0) return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // Through the row's own buttons first.
    const QList<QWidget*> stops = m_items[std::size_t(index)].view->tabStops();
    const qsizetype at = stops.indexOf(from) + (next ? 1 : -1);
    if (stops.contains(from) && at >= 0 && at < stops.size()) {
        stops[at]->setFocus(reason);
        return true;
    }
    // Then on to the next row, made now if it was not.
    for (int i = index + (next ? 1 : -1); i >= 0 && i < int(m_items.size()); i += next ? 1 : -1) {
        if (m_items[std::size_t(i)].isTitle()) continue;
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

void DrawerList::keyPressEvent(QKeyEvent* e) {
    QWidget* from = QApplication::focusWidget();
    const int index = from ? rowIndexOf(from) : -1;
    if (index < 0 || (e->modifiers() & ~Qt::KeypadModifier)) return QWidget::keyPressEvent(e);
    const auto entry = [this](int i) {
        return i >= 0 && i < int(m_items.size()) && m_items[std::size_t(i)].row;
    };
    int to = -1;
    switch (e->key()) {
    case Qt::Key_Up:
        // From a button of an unfolded row, up to that row's header first.
        to = from == m_items[std::size_t(index)].view->header() ? index - 1 : index;
        while (to >= 0 && !entry(to))
            --to;
        break;
    case Qt::Key_Down:
        to = index + 1;
        while (to < int(m_items.size()) && !entry(to))
            ++to;
        break;
    case Qt::Key_Home:
        to = 0;
        while (to < int(m_items.size()) && !entry(to))
            ++to;
        break;
    case Qt::Key_End:
        to = int(m_items.size()) - 1;
        while (to >= 0 && !entry(to))
            --to;
        break;
    default:
        return QWidget::keyPressEvent(e);
    }
    // Past the first or last row the keyboard stays where it is, and the list does not scroll.
    e->accept();
    if (!entry(to)) return;
    QWidget* header = rowAt(to)->header();
    header->setFocus(Qt::OtherFocusReason);
    showWithTitle(to, header);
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

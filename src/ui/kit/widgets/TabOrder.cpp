/*
 * Lists a widget tree's tab stops in layout order and chains them with setTabOrder. followLayout
 * registers a root with a single application-wide event filter. On each Tab or Backtab pressed in
 * that root's window, the filter re-chains the root before the key is handled.
 */
#include "ui/kit/widgets/TabOrder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QWidget>

namespace nolvea::TabOrder {

namespace {

constexpr const char* kName = "nolveaTabOrder";

class Walk {
public:
    QList<QWidget*> stops;

    // Order: a scroll area's page first, then layout items in layout order, then the remaining
    // children. m_seen keeps a widget reached twice from being listed twice.
    void children(QWidget* w) {
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            visit(area->widget());
        if (QLayout* layout = w->layout()) items(layout);
        // Those outside any layout, in the order they were made.
        for (QObject* o : w->children())
            if (o->isWidgetType()) visit(static_cast<QWidget*>(o));
    }

private:
    void items(QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* w = item->widget())
                visit(w);
            else if (QLayout* inner = item->layout())
                items(inner);
        }
    }

    void visit(QWidget* w) {
        // Widgets that are windows, such as dialogs, are skipped with their whole subtree.
        if (w->isWindow() || m_seen.contains(w)) return;
        m_seen.insert(w);
        if (w->focusPolicy() & Qt::TabFocus) {
            stops.append(w);
            // A control's own parts (a picker's field) keep their place within it; a page
            // that scrolls is a stop and holds controls of its own.
            if (!qobject_cast<QScrollArea*>(w)) return;
        }
        children(w);
    }

    QSet<QWidget*> m_seen;
};

void apply(QWidget* root) {
    const QList<QWidget*> stops = drawnOrder(root);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// Before Tab moves on in a window, its marked views are put back in drawn order.
class Keeper : public QObject {
public:
    explicit Keeper(QObject* parent)
        : QObject(parent) {
        setObjectName(QString::fromLatin1(kName));
    }

    void add(QWidget* root) {
        // Roots that were destroyed read as null through QPointer and are dropped before adding.
        m_roots.removeAll(nullptr);
        if (!m_roots.contains(root)) m_roots.append(root);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
        QWidget* focus = QApplication::focusWidget();
        // The filter sees the event for each object it passes through. Acting only when the
        // watched object is the focus widget runs the re-chaining once per key press.
        if (!focus || watched != focus) return false;
        for (const QPointer<QWidget>& root : std::as_const(m_roots))
            if (root && root->window() == focus->window()) apply(root);
        // Returning false lets Tab go on to move the focus along the fresh chain.
        return false;
    }

private:
    QList<QPointer<QWidget>> m_roots;
};

} // namespace

QList<QWidget*> drawnOrder(QWidget* root) {
    Walk walk;
    walk.children(root);
    return walk.stops;
}

void followLayout(QWidget* root) {
    // The keeper is found by name among qApp's direct children, so repeated calls install only one
    // filter.
    auto* keeper = qApp->findChild<Keeper*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    if (!keeper) {
        keeper = new Keeper(qApp);
        qApp->installEventFilter(keeper);
    }
    keeper->add(root);
    // The order is applied at once as well, before any Tab is pressed.
    apply(root);
}

} // namespace nolvea::TabOrder

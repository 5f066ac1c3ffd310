#include "ui/kit/widgets/RadioTabStop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHash>
#include <QKeyEvent>

namespace nolvea::RadioTabStop {

namespace {

constexpr const char* kName = "nolveaRadioTabStop";

// The group a button chooses within: its button group, or its exclusive siblings.
const QObject* groupOf(const QAbstractButton* b) {
    if (!b->isCheckable()) return nullptr;
    if (const QButtonGroup* g = b->group()) return g->exclusive() ? g : nullptr;
    return b->autoExclusive() ? b->parent() : nullptr;
}

bool canStop(const QAbstractButton* b) {
    return b->isEnabled() && b->isVisibleTo(b->window()) && (b->focusPolicy() & Qt::ClickFocus);
}

void setStop(QAbstractButton* b, bool stop) {
    const Qt::FocusPolicy policy = b->focusPolicy();
    b->setFocusPolicy(stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                           : Qt::FocusPolicy(policy & ~Qt::TabFocus));
}

// Before Tab moves on: one stop in each group of the window.
void placeStops(QWidget* window) {
    QHash<const QObject*, QList<QAbstractButton*>> groups;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (const QObject* g = groupOf(b); g && canStop(b)) groups[g].append(b);
    for (const QList<QAbstractButton*>& members : std::as_const(groups)) {
        QAbstractButton* stop = members.first();
        for (QAbstractButton* b : members)
            if (b->isChecked()) stop = b;
        for (QAbstractButton* b : members)
            setStop(b, b == stop);
    }
}

class Stops : public QObject {
public:
    explicit Stops(QObject* parent)
        : QObject(parent) {
        setObjectName(QString::fromLatin1(kName));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
        // The event travels up from the focus widget: the window is placed once, at the start.
        if (QWidget* focus = QApplication::focusWidget(); focus && watched == focus)
            placeStops(focus->window());
        return false;
    }
};

} // namespace

void install(QApplication& app) {
    if (app.findChild<Stops*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new Stops(&app));
}

} // namespace nolvea::RadioTabStop

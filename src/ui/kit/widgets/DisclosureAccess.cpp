/*
 * Makes marked buttons report themselves to accessibility as expandable, storing the open state in
 * a dynamic property. mark installs the factory once and sets the property. From then on, Qt asks
 * the factory about each widget, and it builds an interface only for buttons carrying the
 * property. setOpen changes the property and sends a state-change event, so a reader hears the
 * switch.
 */
#include "ui/kit/widgets/DisclosureAccess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace nolvea::DisclosureAccess {

namespace {

constexpr const char* kOpen = "nolveaDisclosureOpen";

class Accessible final : public QAccessibleWidget {
public:
    explicit Accessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = isOpen(button());
        // expanded and collapsed both come from the one flag, so exactly one of them is set.
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Pressing calls click(), so the button's clicked handlers run just as for a mouse press.
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Asked for every class of every widget: only a marked button is answered here.
QAccessibleInterface* accessible(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    // This checks isValid rather than the value, because a closed button still carries the
    // property, set to false.
    if (!button || !button->property(kOpen).isValid()) return nullptr;
    return new Accessible(button);
}

} // namespace

void mark(QAbstractButton* button, bool open) {
    // The static is initialised only once, so the factory is installed on the first mark and never
    // again.
    [[maybe_unused]] static const bool known = [] {
        QAccessible::installFactory(accessible);
        return true;
    }();
    button->setProperty(kOpen, open);
}

void setOpen(QAbstractButton* button, bool open) {
    // An unmarked button reads as closed here. Nothing is sent when the state is unchanged.
    if (isOpen(button) == open) return;
    button->setProperty(kOpen, open);
    QAccessible::State changed;
    // Both flags are named as changed, because opening turns one on and the other off.
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

bool isOpen(const QAbstractButton* button) {
    return button->property(kOpen).toBool();
}

} // namespace nolvea::DisclosureAccess

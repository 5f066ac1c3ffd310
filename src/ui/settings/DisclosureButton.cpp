#include "ui/settings/DisclosureButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace nolvea {

namespace {

class AccessibleDisclosure final : public QAccessibleWidget {
public:
    explicit AccessibleDisclosure(DisclosureButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = button()->isOpen();
        s.collapsed = !button()->isOpen();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    DisclosureButton* button() const { return static_cast<DisclosureButton*>(widget()); }
};

QAccessibleInterface* accessibleDisclosure(const QString& key, QObject* object) {
    if (key == QLatin1String(DisclosureButton::staticMetaObject.className()))
        return new AccessibleDisclosure(static_cast<DisclosureButton*>(object));
    return nullptr;
}

} // namespace

DisclosureButton::DisclosureButton(const QString& title, QWidget* parent)
    : QToolButton(parent) {
    // Qt asks its factories for each new widget's interface: this one is told once.
    [[maybe_unused]] static const bool known = [] {
        QAccessible::installFactory(accessibleDisclosure);
        return true;
    }();
    setText(title);
    setAccessibleName(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
    setAutoRaise(true);
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
}

void DisclosureButton::setOpen(bool open) {
    if (open == m_open) return;
    m_open = open;
    setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    Q_EMIT openChanged(open);
}

} // namespace nolvea

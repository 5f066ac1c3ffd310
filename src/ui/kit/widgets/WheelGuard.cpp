#include "ui/kit/widgets/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QSlider>

namespace nolvea::WheelGuard {

namespace {

bool hasKeyboard(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// Sees every event of the application; acts on the guarded controls only.
class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const QEvent::Type type = e->type();
        if (type != QEvent::Wheel && type != QEvent::Polish) return false;
        if (!watched->isWidgetType()) return false;
        auto* control = static_cast<QWidget*>(watched);
        if (!guards(control)) return false;
        if (type == QEvent::Polish) {
            // Before it is first shown: a wheel no longer gives it the focus.
            if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (hasKeyboard(control)) return false;
        // Declined, the event goes on to the parents: the page around scrolls.
        e->ignore();
        return true;
    }
};

} // namespace

void install(QApplication& app) {
    const QString name = QStringLiteral("nolveaWheelGuard");
    if (app.findChild<Filter*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new Filter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}

bool guards(const QWidget* control) {
    // Sliders only: a scroll bar is what the wheel is for.
    return qobject_cast<const QComboBox*>(control) || qobject_cast<const QSlider*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control);
}

} // namespace nolvea::WheelGuard

#include "ui/kit/widgets/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSlider>

namespace nolvea::WheelGuard {

namespace {

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        if (static_cast<QWidget*>(watched)->hasFocus()) return false;
        // Declined, the event goes on to the parents: the page around scrolls.
        e->ignore();
        return true;
    }
};

QObject* filter() {
    static QPointer<Filter> shared;
    if (!shared) shared = new Filter(QCoreApplication::instance());
    return shared;
}

} // namespace

void guard(QWidget* control) {
    if (!control) return;
    if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
    control->removeEventFilter(filter());
    control->installEventFilter(filter());
}

void guardAll(QWidget* root) {
    if (!root) return;
    for (QComboBox* box : root->findChildren<QComboBox*>())
        guard(box);
    // Sliders only: a scroll bar is what the wheel is for.
    for (QSlider* slider : root->findChildren<QSlider*>())
        guard(slider);
    for (QAbstractSpinBox* spin : root->findChildren<QAbstractSpinBox*>())
        guard(spin);
}

} // namespace nolvea::WheelGuard

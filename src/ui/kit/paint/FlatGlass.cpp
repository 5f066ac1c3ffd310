/*
 * Keeps the flat-glass flag as a dynamic widget property. isFlat walks up the parent chain so the
 * nearest widget holding it decides, which is why set repaints the whole subtree.
 */
#include "ui/kit/paint/FlatGlass.h"

#include <QVariant>
#include <QWidget>

namespace nolvea {

namespace {
constexpr const char* kProperty = "nolveaFlatGlass";
}

void FlatGlass::set(QWidget* widget, bool flat) {
    widget->setProperty(kProperty, flat);
    widget->update();
    for (auto* child : widget->findChildren<QWidget*>())
        child->update();
}

void FlatGlass::clear(QWidget* widget) {
    // An empty QVariant deletes the property, and this call repaints nothing.
    widget->setProperty(kProperty, QVariant());
}

bool FlatGlass::isFlat(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid()) return v.toBool();
    }
    return false;
}

} // namespace nolvea

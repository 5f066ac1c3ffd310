/*
 * Stores the compositing choice as a dynamic property on a widget and resolves it by walking up
 * the parents, so a setting on a window covers everything inside it.
 */
#include "ui/kit/paint/Compositing.h"

#include <QVariant>
#include <QWidget>

namespace nolvea {

namespace {
constexpr const char* kProperty = "nolveaComposited";
}

void Compositing::set(QWidget* widget, bool composited) {
    const QVariant before = widget->property(kProperty);
    // Setting the value it already has does nothing; the first set always repaints.
    if (before.isValid() && before.toBool() == composited) return;
    widget->setProperty(kProperty, composited);
    widget->update();
    // Every descendant repaints, since each one resolves the value for itself.
    for (auto* child : widget->findChildren<QWidget*>())
        child->update();
}

bool Compositing::isComposited(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid()) return v.toBool();
    }
    return true;
}

QColor Compositing::solid(const QColor& color, const QWidget* widget) {
    // A fully clear colour stays clear. Any other colour keeps its RGB with full alpha, so black
    // at alpha 40 becomes solid black.
    if (isComposited(widget) || color.alpha() == 0) return color;
    QColor out = color;
    out.setAlpha(255);
    return out;
}

} // namespace nolvea

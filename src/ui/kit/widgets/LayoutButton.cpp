/*
 * The button sizes itself from its layout; with no layout set, both hints are an invalid QSize.
 */
#include "ui/kit/widgets/LayoutButton.h"

#include <QLayout>

namespace nolvea {

LayoutButton::LayoutButton(QWidget* parent)
    : QAbstractButton(parent) {}

QSize LayoutButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize();
}

QSize LayoutButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize();
}

} // namespace nolvea

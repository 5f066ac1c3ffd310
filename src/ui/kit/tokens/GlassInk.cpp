/*
 * Defines the named strengths of white used for text and marks on dark glass. Each role calls ink
 * with its own fixed opacity, from 0.92 down to 0.06.
 */
#include "ui/kit/tokens/GlassInk.h"

#include "ui/kit/tokens/Brand.h"

namespace nolvea {

QColor GlassInk::ink(double opacity) {
    return Brand::withOpacity(Qt::white, opacity);
}

QColor GlassInk::primary() {
    return ink(0.92);
}

QColor GlassInk::secondary() {
    return ink(0.6);
}

QColor GlassInk::tertiary() {
    return ink(0.35);
}

QColor GlassInk::sheetFill() {
    return ink(0.06);
}

QColor GlassInk::hairline() {
    return ink(0.08);
}

} // namespace nolvea

/*
 * Supplies the pill's glass colour: brand ink at 0.84 opacity, built once.
 */
#include "ui/pill/PillLook.h"

#include "ui/kit/tokens/Brand.h"

namespace nolvea {

QColor PillLook::glass() {
    static const QColor color = Brand::withOpacity(Brand::tinta(), 0.84);
    return color;
}

} // namespace nolvea

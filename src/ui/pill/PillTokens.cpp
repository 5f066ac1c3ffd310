/*
 * Builds the glass tint once, on the first call, and returns that cached colour.
 */
#include "ui/pill/PillTokens.h"

#include "ui/kit/tokens/Brand.h"

namespace nolvea {

QColor PillTokens::glass() {
    static const QColor color = Brand::withOpacity(Brand::tinta(), 0.84);
    return color;
}

} // namespace nolvea

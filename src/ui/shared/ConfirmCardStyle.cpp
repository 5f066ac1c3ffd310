/*
 * Gives the island its own confirmation card style, while the overlay's style is the struct's
 * defaults. The island sets every field, so none of them silently falls back to a default.
 */
#include "ui/shared/ConfirmCardStyle.h"

#include "ui/kit/tokens/Brand.h"

#include <limits>

namespace nolvea {

ConfirmCardStyle ConfirmCardStyle::island() {
    // Designated initializers must follow the struct's declaration order, so a new field goes here
    // in its own place.
    return {.spacing = 12,
            .headerSpacing = 10,
            .badgeSide = 32,
            .badgeSymbol = 14,
            .badgeFill = 0.08,
            .badgeGlass = false,
            .titlePixels = 14,
            .textSpacing = 2,
            .detailPixels = 12,
            .leadingDetail = false,
            .detailsRise = false,
            .requestLine = true,
            .confirmTint = Brand::roxo(),
            .largeButtons = false,
            .buttonSpacing = 8,
            // The island's editor sends with its own button.
            .confirmBesideEditor = false,
            .returnConfirms = false,
            .emailMaxHeight = std::numeric_limits<int>::max()};
}

} // namespace nolvea

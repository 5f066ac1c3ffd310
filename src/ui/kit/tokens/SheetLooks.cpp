/*
 * Builds the shared SheetLook values from the brand colours, SiteKit's card border and the glass
 * inks. Each function returns a fresh value for the caller to paint or compare.
 */
#include "ui/kit/tokens/SheetLooks.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/ColorBlend.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/SiteKit.h"

#include <algorithm>

namespace nolvea::SheetLooks {

// folha and folhaFundo return identical looks.
SheetLook folha(double radius, bool highlighted) {
    return folhaFundo(radius, highlighted);
}

SheetLook folhaFundo(double radius, bool highlighted) {
    const SiteKit::SheetBorder border = SiteKit::sheetBorder(highlighted);
    return {.fill = Brand::folha(),
            .radius = radius,
            .edge = border.color,
            .edgeWidth = border.width,
            .placement = SheetLook::Edge::inside};
}

// The clamped focus drives both the edge colour and its width. At focus 0.5 the edge is halfway
// from field grey to purple and 1 + 0.5·0.5 = 1.25 wide. The placement stays at the default,
// centred.
SheetLook siteField(double radius, double focus) {
    const double f = std::clamp(focus, 0.0, 1.0);
    return {.fill = Brand::folha(),
            .radius = radius,
            .edge = blendColors(Brand::bordaCampo(), Brand::roxo(), f),
            .edgeWidth = 1 + 0.5 * f};
}

SheetLook glassWell(double radius) {
    return {.fill = GlassInk::sheetFill(),
            .radius = radius,
            .edge = GlassInk::hairline(),
            .edgeWidth = 1};
}

SheetLook glassCapsule() {
    // The infinite radius relies on capsule to limit it to half the outline's height, so the ends
    // stay round at any size.
    SheetLook look = glassWell(SheetLook::kRound);
    look.capsule = true;
    return look;
}

} // namespace nolvea::SheetLooks

#include "ui/drawer/DrawerTokens.h"

#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/SheetLooks.h"

namespace nolvea::DrawerTokens {

SheetLook card() {
    return {
        .fill = QColor(24, 22, 32, 235), .radius = 28, .edge = GlassInk::ink(0.12), .edgeWidth = 1};
}

SheetLook search() {
    return SheetLooks::glassCapsule();
}

SheetLook rowWash(double strength) {
    return {.fill = GlassInk::ink(strength), .radius = 14};
}

} // namespace nolvea::DrawerTokens

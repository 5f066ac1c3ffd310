#pragma once

#include "ui/kit/tokens/SheetLook.h"

namespace nolvea {

// The history drawer's tokens: a dark card along the left edge, its search capsule and the wash
// of a row under the pointer.
namespace DrawerTokens {

SheetLook card();
SheetLook search();
// The wash at `strength`, the white's opacity.
SheetLook rowWash(double strength);

} // namespace DrawerTokens

} // namespace nolvea

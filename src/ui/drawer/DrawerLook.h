#pragma once

#include "ui/kit/tokens/SheetLook.h"

namespace nolvea {

// The history drawer's look: a dark card along the left edge, its search capsule and the wash
// of a row under the pointer.
namespace DrawerLook {

SheetLook card();
SheetLook search();
// The wash at `strength`, the white's opacity.
SheetLook rowWash(double strength);

} // namespace DrawerLook

} // namespace nolvea

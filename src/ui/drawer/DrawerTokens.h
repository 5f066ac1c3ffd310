#pragma once

#include "ui/kit/tokens/SheetLook.h"
#include "ui/kit/widgets/TextLook.h"

class QLineEdit;

namespace nolvea {

// The history drawer's tokens: a dark card along the left edge, its search capsule and the wash
// of a row under the pointer, and the looks of its texts, white on the card.
namespace DrawerTokens {

SheetLook card();
SheetLook search();
// The wash at `strength`, the white's opacity.
SheetLook rowWash(double strength);

// "Histórico" and the counts under it.
TextLook title();
TextLook counts();
// The title of a group of days.
TextLook groupTitle();
// What the empty drawer says, and its hint.
TextLook emptyTitle();
TextLook emptyHint();
// A row's preview of what was said, and its line of kind and time, larger once the row unfolds.
TextLook preview();
TextLook meta(bool expanded);
// The search capsule's field: borderless, on the capsule's own wash.
void searchField(QLineEdit* field);

} // namespace DrawerTokens

} // namespace nolvea

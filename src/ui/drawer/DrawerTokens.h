#pragma once

#include "ui/kit/tokens/SheetLook.h"
#include "ui/kit/widgets/TextLook.h"

#include <QMargins>

class QLineEdit;

namespace nolvea {

// The history drawer's tokens: a dark card along the left edge, its search capsule and the wash
// of a row under the pointer, and the looks of its texts, white on the card.
namespace DrawerTokens {

// A row's padding around its header, the gap between its preview and its line of kind and
// time, and how many lines its preview keeps.
inline constexpr int kRowPadding = 8;
inline constexpr int kRowTextGap = 3;
inline constexpr int kPreviewLines = 2;
// The wash's corner; the ring of the header, `kRowPadding` inside it, keeps the same centre.
inline constexpr double kRowCorner = 14;

SheetLook card();
SheetLook search();
// The wash at `strength`, the white's opacity.
SheetLook rowWash(double strength);

// "Histórico" and the counts under it.
TextLook title();
TextLook counts();
// The title of a group of days.
TextLook groupTitle();
// Around a group's title: the first sits flush with the top of the list.
QMargins groupTitleMargins(bool first);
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

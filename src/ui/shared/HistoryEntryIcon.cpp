/*
 * Draws an entry's kind as a round SymbolBadge without an outline. Its symbol and color are looked
 * up in the HistoryKinds table.
 */
#include "ui/shared/HistoryEntryIcon.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/shared/HistoryKinds.h"

#include <cmath>

namespace nolvea {

QString HistoryEntryIcon::symbol(HistoryEntry::Kind kind) {
    return HistoryKinds::of(kind).symbol;
}

QColor HistoryEntryIcon::tint(HistoryEntry::Kind kind) {
    return HistoryKinds::of(kind).tint;
}

HistoryEntryIcon::HistoryEntryIcon(HistoryEntry::Kind kind, int size, QWidget* parent)
    : SymbolBadge({.symbol = symbol(kind),
                   .side = size,
                   .symbolSide = int(std::lround(size * 0.46)),
                   .color = tint(kind),
                   .tint = Brand::withOpacity(tint(kind), 0.15),
                   .outlined = false},
                  parent) {
    // A fixed size keeps a layout from stretching the badge out of its square.
    setFixedSize(size, size);
}

} // namespace nolvea

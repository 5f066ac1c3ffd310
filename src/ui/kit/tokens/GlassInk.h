#pragma once

#include <QColor>

namespace nolvea {

// The inks of the dark glass surfaces (the pill, the island, the drawer, the composer, the tray
// window), by role: white at the strength the role takes.
class GlassInk {
public:
    // White at `opacity`: at 1 the ink of titles and answers; any strength no role names.
    static QColor ink(double opacity = 1);
    // Running text where the titles are full white: the tray window's rows, the island's
    // heard words.
    static QColor primary();
    // The second line: counts, dates, labels of fields, symbols beside text.
    static QColor secondary();
    // The faintest marks: ages, the copy symbol, the quoted mail's bar.
    static QColor tertiary();
    // The wash of wells, search capsules and a hovered row.
    static QColor sheetFill();
    // The edge of wells and fields.
    static QColor hairline();

    GlassInk() = delete;
};

} // namespace nolvea

#pragma once

#include <QColor>

#include <limits>

namespace nolvea {

// How one rounded sheet or capsule is drawn: its corners, its fill and its edge.
struct SheetLook {
    // Where the edge lies. `inside`: within the sheet's outline, over the fill, its corners
    // tighter by half its width (the printed cards of the site look). `centred`: on an outline
    // half its width in, the fill within that outline (the hairlines on glass).
    enum class Edge { inside, centred };

    // A radius no sheet reaches: with `capsule`, round ends at any height.
    static constexpr double kRound = std::numeric_limits<double>::infinity();

    QColor fill = Qt::transparent;
    double radius = 0;
    bool capsule = false; // the radius is at most half the outline's height
    // Not drawn when transparent; a centred edge's width still draws the outline in.
    QColor edge = Qt::transparent;
    double edgeWidth = 0;
    Edge placement = Edge::centred;

    bool operator==(const SheetLook&) const = default;
};

} // namespace nolvea

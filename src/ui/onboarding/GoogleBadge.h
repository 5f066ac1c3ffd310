#pragma once

#include <QIcon>
#include <QRectF>

class QPainter;

namespace nolvea {

// Google's multicoloured "G": on a white rounded tile, or drawn alone and larger (`plain`).
// The letter's colours turn around its centre, red from its right side through yellow, green
// and blue back to red.
class GoogleBadge {
public:
    // Draws the badge in the largest square that fits `room`, centred.
    static void paint(QPainter& painter, const QRectF& room, bool plain);
    // The badge `side` points square, for a button's label.
    static QIcon icon(int side, bool plain);

    GoogleBadge() = delete;
};

} // namespace nolvea

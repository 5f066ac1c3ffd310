#pragma once

#include <QImage>
#include <QRegion>
#include <QtGlobal>

namespace nolvea::test {

// The visible shape the X server gives a window: all of it, or the region it was cut to.
struct WindowShape {
    bool shaped = false;
    QRegion region; // window coordinates, when shaped

    static WindowShape of(quintptr window);
    bool shows(QPoint at) const { return !shaped || region.contains(at); }

    // How many of the points on a grid `step` apart disagree between this shape and the
    // pixels of `drawn` that are at least half covered, at the edges of shapes included.
    int mismatches(const QImage& drawn, int step = 4) const;
};

} // namespace nolvea::test

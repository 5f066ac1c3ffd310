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

// Whether the frames a window manager put round `window` take the pointer only where `window`
// itself does. The manager copies the input region to them a moment after each change: until
// then a click beside the window may land on a frame.
bool framesFollowInput(quintptr window);

} // namespace nolvea::test

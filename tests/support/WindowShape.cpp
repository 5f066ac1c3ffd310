#include "support/WindowShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace nolvea::test {

WindowShape WindowShape::of(quintptr window) {
    WindowShape out;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return out;
    int bShaped = 0, cShaped = 0, xb = 0, yb = 0, xc = 0, yc = 0;
    unsigned wb = 0, hb = 0, wc = 0, hc = 0;
    XShapeQueryExtents(d, Window(window), &bShaped, &xb, &yb, &wb, &hb, &cShaped, &xc, &yc, &wc,
                       &hc);
    out.shaped = bShaped;
    int count = 0, ordering = 0;
    if (out.shaped)
        if (XRectangle* r =
                XShapeGetRectangles(d, Window(window), ShapeBounding, &count, &ordering)) {
            for (int i = 0; i < count; ++i)
                out.region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
            XFree(r);
        }
    XCloseDisplay(d);
    return out;
}

int WindowShape::mismatches(const QImage& drawn, int step) const {
    int wrong = 0;
    for (int y = step / 2; y < drawn.height(); y += step)
        for (int x = step / 2; x < drawn.width(); x += step) {
            const int alpha = drawn.pixelColor(x, y).alpha();
            // Edges drawn half way may fall either side.
            if (alpha > 64 && alpha < 192) continue;
            if ((alpha >= 192) != shows(QPoint(x, y))) ++wrong;
        }
    return wrong;
}

} // namespace nolvea::test

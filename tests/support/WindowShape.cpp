/*
 * Reads a window's shape from the X server through the Shape extension, then checks it against a
 * drawn image or against the window manager's frames. Each entry point opens its own display
 * connection and closes it before returning. When no display opens, each gives its "nothing known"
 * answer: an unshaped shape, or false. shapeRegion turns the server's rectangle list into the
 * QRegion that both of and framesFollowInput compare.
 */
#include "support/WindowShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace nolvea::test {

namespace {

// The region of `window`'s shape of `kind` (bounding or input), in window coordinates.
QRegion shapeRegion(Display* d, Window window, int kind) {
    QRegion region;
    int count = 0, ordering = 0;
    // A null list leaves the region empty; a returned list is copied into the region, then
    // released with XFree.
    if (XRectangle* r = XShapeGetRectangles(d, window, kind, &count, &ordering)) {
        for (int i = 0; i < count; ++i)
            region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
        XFree(r);
    }
    return region;
}

} // namespace

WindowShape WindowShape::of(quintptr window) {
    WindowShape out;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return out;
    // Only the bounding flag is used, but the call fills the clip extents as well.
    int bShaped = 0, cShaped = 0, xb = 0, yb = 0, xc = 0, yc = 0;
    unsigned wb = 0, hb = 0, wc = 0, hc = 0;
    XShapeQueryExtents(d, Window(window), &bShaped, &xb, &yb, &wb, &hb, &cShaped, &xc, &yc, &wc,
                       &hc);
    out.shaped = bShaped;
    // An unshaped window keeps an empty region, and shows() then counts every point as visible.
    if (out.shaped) out.region = shapeRegion(d, Window(window), ShapeBounding);
    XCloseDisplay(d);
    return out;
}

int WindowShape::mismatches(const QImage& drawn, int step) const {
    int wrong = 0;
    // Starting half a step in samples cell centres: with step 4 on an image 10 wide, x takes 2 and
    // 6, and stops at 10.
    for (int y = step / 2; y < drawn.height(); y += step)
        for (int x = step / 2; x < drawn.width(); x += step) {
            const int alpha = drawn.pixelColor(x, y).alpha();
            // Edges drawn half way may fall either side.
            if (alpha > 64 && alpha < 192) continue;
            if ((alpha >= 192) != shows(QPoint(x, y))) ++wrong;
        }
    return wrong;
}

bool framesFollowInput(quintptr window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const auto input = [d](Window w) { return shapeRegion(d, w, ShapeInput); };
    const QRegion own = input(Window(window));
    QPoint offset;
    bool follows = true;
    // Climbs one parent at a time until the parent is the root or none, checking every frame in
    // between.
    for (Window w = Window(window);;) {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) {
            follows = false;
            break;
        }
        if (children) XFree(children);
        if (parent == root || parent == None) break;
        XWindowAttributes a{};
        XGetWindowAttributes(d, w, &a);
        // Adds each child's position in its parent plus its border: a window at (5,20) with border
        // 1 shifts its region by (6,21).
        offset += QPoint(a.x + a.border_width, a.y + a.border_width);
        // One frame that differs makes the answer false, though the walk still goes on to the top.
        follows = follows && input(parent) == own.translated(offset);
        w = parent;
    }
    XCloseDisplay(d);
    return follows;
}

} // namespace nolvea::test

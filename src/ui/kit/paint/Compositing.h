#pragma once

#include <QColor>

class QWidget;

namespace nolvea {

// Whether a window's pixels are composited over the desktop, so translucency shows what lies
// below, or put on the screen as they are, where a translucent pixel comes out dark. Set on a
// window by whoever knows; read by the painters below it, which then draw solid what would
// be translucent and leave out what only translucency can show (soft shadows).
class Compositing {
public:
    static void set(QWidget* widget, bool composited);
    // The value nearest up the parent chain; true when none sets it.
    static bool isComposited(const QWidget* widget);
    // `color` as `widget` should paint it over clear pixels: opaque when not composited.
    static QColor solid(const QColor& color, const QWidget* widget);

    Compositing() = delete;
};

} // namespace nolvea

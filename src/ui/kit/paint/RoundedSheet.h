#pragma once

#include "ui/kit/tokens/SheetLook.h"

#include <QRectF>

class QPainter;

namespace nolvea {

// The one painter of rounded sheets and capsules.
class RoundedSheet {
public:
    // Paints `look` filling `rect`, antialiased; the painter's state is left as it was.
    static void paint(QPainter& p, const QRectF& rect, const SheetLook& look);

    RoundedSheet() = delete;
};

} // namespace nolvea

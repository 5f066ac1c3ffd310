#pragma once

#include "ui/brand/BrandMarkRules.h"

class QPainter;

namespace nolvea {

class ShapeLayer;

// Draws one frame of the logo into `rect` (already of the logo's aspect).
class BrandMarkPainter {
public:
    // `ringOpacity` is the busy ring's share (0...1) before the morph is applied.
    static void paint(QPainter& p, const QRectF& rect, const BrandMarkInputs& in,
                      const BrandMarkFrame& frame, double ringOpacity);
    // The same through `layer`, which a mark drawn every frame keeps between its frames.
    static void paint(QPainter& p, const QRectF& rect, const BrandMarkInputs& in,
                      const BrandMarkFrame& frame, double ringOpacity, ShapeLayer& layer);

    BrandMarkPainter() = delete;
};

} // namespace nolvea

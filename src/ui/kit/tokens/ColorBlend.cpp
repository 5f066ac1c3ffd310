/*
 * Blends two colours by linear interpolation, computing each of the four channels in floating
 * point, to give the colour partway through a change.
 */
#include "ui/kit/tokens/ColorBlend.h"

#include <algorithm>

namespace nolvea {

QColor blendColors(const QColor& from, const QColor& to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Each channel is from + (to − from)·t. For example, red going from 0.2 to 1.0 at t = 0.25
    // gives 0.2 + 0.8·0.25 = 0.4.
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace nolvea

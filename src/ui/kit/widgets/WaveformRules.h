#pragma once

#include <QList>
#include <QRectF>

namespace nolvea {

// The geometry of the level bars: pure numbers, no drawing.
namespace WaveformRules {
struct Bar {
    QRectF rect;
    double cornerRadius;
    double opacity;
};

// One bar per level at time `t` (seconds), for a canvas `height` high.
QList<Bar> bars(const QList<float>& levels, double height, double barWidth, double spacing,
                double intensity, double t);
// The row's width: (barWidth + spacing)·n − spacing, never negative.
double width(qsizetype count, double barWidth, double spacing);
} // namespace WaveformRules

} // namespace nolvea

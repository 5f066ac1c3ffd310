#pragma once

#include "ui/kit/motion/KeyframeTrack.h"
#include "ui/kit/tokens/Theme.h"

#include <QColor>
#include <QList>
#include <QPointF>

namespace nolvea {

// The numbers of the shared effects, free of drawing.
namespace EffectsRules {
// Aurora: the 3 × 3 mesh at time `t` (seconds since 1 January 2001), row by row from the
// top, in the unit square.
QList<QPointF> auroraPoints(double t);
// Its nine colours from the palette's first four; a shorter palette repeats its last.
QList<QColor> auroraColors(const Theme::Palette& palette);
// The veil over the mesh.
QColor auroraVeil(bool dark);
// `c` moved `amount` of the way towards white in a perceptual space (OKLab).
QColor mixTowardsWhite(const QColor& c, double amount);

// Shimmer: the light band's left edge and width for a text `width` wide at time `t`.
struct Band {
    double x;
    double width;
};
Band shimmerBand(double t, double width);

// Shake: the horizontal offset track, replayed from the start at every trigger change.
KeyframeTrack shakeTrack();

// Liquid appear: the state of a view being inserted or removed (`active`) or at rest.
struct Appearance {
    double scale;   // about the bottom centre
    double offsetY; // downwards
    double opacity;
};
Appearance liquidAppear(bool active);
// Between the two: 0 = active, 1 = at rest.
Appearance liquidAppear(double progress);

// Key cap.
struct KeyCapColors {
    QColor glyph;
    QColor key;
};
KeyCapColors keyCapColors(bool pressed, bool dark);
QColor keyCapLip(bool dark);
// Width of a key whose label is `textWidth` wide and `characters` long; height is `size`.
double keyCapWidth(double textWidth, double size, qsizetype characters);

} // namespace EffectsRules

} // namespace nolvea

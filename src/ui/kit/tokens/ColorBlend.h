#pragma once

#include <QColor>

namespace nolvea {

// The colour shown while a change blends from `from` to `to` (progress 0...1, clamped),
// every channel and the alpha straight.
QColor blendColors(const QColor& from, const QColor& to, double progress);

} // namespace nolvea

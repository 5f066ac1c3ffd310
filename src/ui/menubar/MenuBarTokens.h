#pragma once

#include "ui/kit/tokens/SheetLook.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace nolvea {

// The tray window's tokens: light text (the glass inks) on the dark window, in the system face;
// its cards and the wash of a recent row under the pointer.
namespace MenuBarTokens {

// The window's width; its height follows the cards.
inline constexpr int kWidth = 340;
// Each card's content padding and the corners of its glass.
inline constexpr int kCardPadding = 12;
inline constexpr double kCardRadius = 16;

QColor background();
// The window's one-pixel frame.
QColor frameEdge();
// `base` with the window's background and ink, so that children drawn for a dark or light
// backing pick the dark one.
QPalette palette(QPalette base);
// The system face at `pixels` logical pixels.
QFont font(double pixels, QFont::Weight weight = QFont::Normal);
QFont monospace(double pixels);
SheetLook rowWash();

} // namespace MenuBarTokens

} // namespace nolvea

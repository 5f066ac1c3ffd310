/*
 * Holds fixed colour and spring constants. Each is built once, on its first call, in a
 * function-local static and returned by reference, so every caller shares one object for as long
 * as the program runs.
 */
#include "ui/kit/tokens/Theme.h"

#include "ui/kit/tokens/Brand.h"

namespace nolvea {

// The palettes are never destroyed: windows may be painted during the last steps, after static
// destructors ran.
const Theme::Palette& Theme::dictation() {
    // The gradient's four colours come first, then the accent and the glass tint, matching the
    // order of Palette's members.
    static const Palette& p =
        *new Palette{{Brand::tintaClara(), Brand::prata(), Brand::chuva(), Qt::white},
                     Brand::tintaClara(),
                     Brand::withOpacity(Qt::white, 0.06)};
    return p;
}

const Theme::Palette& Theme::agent() {
    // This palette keeps the same shape as dictation, built on the purple family, with a stronger
    // 14% tint.
    static const Palette& p =
        *new Palette{{Brand::roxo(), Brand::roxoClaro(), Brand::roxo2(), QColor(201, 162, 242)},
                     Brand::roxoClaro(),
                     Brand::withOpacity(Brand::roxo(), 0.14)};
    return p;
}

const QColor& Theme::success() {
    static const QColor c(43, 182, 115);
    return c;
}

const QColor& Theme::failure() {
    static const QColor c(229, 72, 60);
    return c;
}

const SpringSpec& Theme::morph() {
    // The three springs differ only in response and damping, and none blends. snappy has the
    // shortest period (0.28), and gentle the longest (0.55) with the most damping (0.86).
    static const SpringSpec s{0.42, 0.78, 0};
    return s;
}

const SpringSpec& Theme::snappy() {
    static const SpringSpec s{0.28, 0.82, 0};
    return s;
}

const SpringSpec& Theme::gentle() {
    static const SpringSpec s{0.55, 0.86, 0};
    return s;
}

} // namespace nolvea

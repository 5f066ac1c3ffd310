/*
 * Builds a sheet whose look comes from SheetLooks::folha for its radius and highlight, keeping
 * both so the look can be rebuilt whenever the highlight changes.
 */
#include "ui/kit/paint/Folha.h"

#include "ui/kit/tokens/SheetLooks.h"

#include <cmath>

namespace nolvea {

Folha::Folha(double padding, double radius, bool highlighted, QWidget* parent)
    : Sheet(SheetLooks::folha(radius, highlighted), parent)
    , m_radius(radius)
    , m_highlighted(highlighted) {
    // The padding is rounded to whole pixels for the margins, so 12.5 becomes 13.
    const int pad = int(std::lround(padding));
    setContentsMargins(pad, pad, pad, pad);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Folha::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted) return;
    m_highlighted = highlighted;
    setLook(SheetLooks::folha(m_radius, highlighted));
}

} // namespace nolvea

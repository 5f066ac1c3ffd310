/*
 * Makes the fonts and small labels the first-run pages share: brand faces chosen by a three-step
 * weight, the system face by pixel size, a colored text label, and a square label showing a
 * symbol's picture. Each function builds and returns its result and keeps nothing between calls.
 */
#include "ui/onboarding/OnboardingFonts.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/widgets/SettingsText.h"

#include <QLabel>

namespace nolvea::OnboardingFonts {

QFont brand(double pixels, Weight weight) {
    switch (weight) {
    case Weight::regular:
        return BrandFont::font(BrandFont::Face::regular, pixels, QFont::Normal);
    case Weight::semibold:
        return BrandFont::font(BrandFont::Face::semiBold, pixels, QFont::DemiBold);
    // Bold has no face of its own here: it takes the semibold face and sets the weight to Bold
    // once more on the font that comes back.
    case Weight::bold: {
        QFont f = BrandFont::font(BrandFont::Face::semiBold, pixels, QFont::Bold);
        f.setWeight(QFont::Bold);
        return f;
    }
    }
    // Reached only by a Weight value outside the three cases, and gives a default font.
    return {};
}

QFont system(double pixels, QFont::Weight weight) {
    return SettingsText::systemFont(pixels, weight);
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return SettingsText::label(text, font, color, parent);
}

QLabel* symbol(const QString& name, int side, const QColor& color, QWidget* parent) {
    // The label is fixed at side by side and centers the pixmap, so the symbol takes no more room
    // than its picture.
    auto* l = new QLabel(parent);
    l->setPixmap(Symbols::pixmap(name, side, color));
    l->setFixedSize(side, side);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace nolvea::OnboardingFonts

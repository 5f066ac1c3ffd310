/*
 * Provides the site look's buttons, card borders, rules and titles as plain values drawn from the
 * brand palette and fonts. Only applyTitle touches a widget. Painting a button takes metrics for
 * its size and look for its kind and state. buttonFont reads its size from that same metrics
 * table, so the text size and the button's metrics cannot disagree.
 */
#include "ui/kit/tokens/SiteKit.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"

#include <QLabel>

namespace nolvea {

SiteKit::ButtonMetrics SiteKit::metrics(Kind kind, Size size) {
    // Only the quiet kind narrows its padding, at regular and large sizes. Small padding is 12 for
    // every kind.
    const bool quiet = kind == Kind::quiet;
    switch (size) {
    case Size::small:
        return {12.5, 28, 12};
    case Size::regular:
        return {14.5, 38, quiet ? 12.0 : 18.0};
    case Size::large:
        // Large breaks out to the return below, so the function reaches a return for any value,
        // even one outside the enum.
        break;
    }
    return {16, 48, quiet ? 12.0 : 18.0};
}

SiteKit::ButtonLook SiteKit::look(Kind kind, bool hover, bool enabled) {
    // A disabled button never shows hover colours, and every kind fades to kDisabledOpacity.
    const bool h = hover && enabled;
    const double opacity = enabled ? 1.0 : kDisabledOpacity;
    switch (kind) {
    case Kind::primary:
        return {h ? Brand::roxo2() : Brand::roxo(), Qt::white, std::nullopt, 0, opacity};
    case Kind::secondary:
        // The secondary button inverts on hover to an ink fill with chao text, and keeps its
        // 1.5-wide ink border either way.
        return {h ? Brand::tinta() : QColor(Qt::transparent), h ? Brand::chao() : Brand::tinta(),
                Brand::tinta(), 1.5, opacity};
    case Kind::quiet:
        break;
    }
    // Quiet buttons get an ink wash at 6% only while hovered. Otherwise they have no fill, and
    // never a border.
    return {h ? Brand::withOpacity(Brand::tinta(), 0.06) : QColor(Qt::transparent), Brand::tinta2(),
            std::nullopt, 0, opacity};
}

QFont SiteKit::buttonFont(Size size) {
    // The kind never changes fontPixels, so primary stands in for every kind here.
    return BrandFont::font(BrandFont::Face::semiBold, metrics(Kind::primary, size).fontPixels,
                           QFont::DemiBold);
}

SiteKit::SheetBorder SiteKit::sheetBorder(bool highlighted) {
    return highlighted ? SheetBorder{Brand::tinta(), 1.5} : SheetBorder{Brand::nevoa(), 1};
}

double SiteKit::ruleHeight(bool forte) {
    return forte ? 1.5 : 1.0;
}

QColor SiteKit::ruleColor(bool forte) {
    return forte ? Brand::tinta() : Brand::nevoa();
}

QFont SiteKit::titleFont(double pixels) {
    QFont f = BrandFont::font(BrandFont::Face::extraBold, pixels, QFont::ExtraBold);
    // Tracking is −2% of the size. For example, a 30-pixel title is drawn 0.6 pixels tighter per
    // letter.
    f.setLetterSpacing(QFont::AbsoluteSpacing, titleTracking(pixels));
    return f;
}

void SiteKit::applyTitle(QLabel* label, double pixels) {
    label->setFont(titleFont(pixels));
    // Only WindowText changes, so the label's other palette colours are kept. The label is
    // dereferenced, so it must not be null.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Brand::tinta());
    label->setPalette(pal);
}

} // namespace nolvea

/*
 * Shared look values for the island's parts. Every colour comes from GlassInk at a fixed strength,
 * and the helpers turn those strengths into SheetLook records, a styled line edit and a symbol
 * pixmap that falls back to a default drawing.
 */
#include "ui/notch/NotchTokens.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"

#include <QLineEdit>

namespace nolvea::NotchTokens {

QColor quiet() {
    return GlassInk::ink(0.4);
}

SheetLook progressCapsule() {
    return {.fill = GlassInk::ink(0.08),
            .radius = 14,
            .capsule = true,
            .edge = GlassInk::ink(0.1),
            .edgeWidth = 1};
}

SheetLook field(double fill) {
    return {.fill = GlassInk::ink(fill),
            .radius = SheetLook::kRound,
            .capsule = true,
            .edge = GlassInk::hairline(),
            .edgeWidth = 1};
}

SheetLook tag(const QColor& ink) {
    return {.fill = Brand::withOpacity(ink, 0.15), .radius = SheetLook::kRound, .capsule = true};
}

SheetLook rowWash(double highlight) {
    // The wash scales linearly with the highlight. At 0.5 the fill is ink at 0.035, at 1 it is ink
    // at 0.07, and at 0 the ink strength is 0.
    return {.fill = GlassInk::ink(0.07 * highlight), .radius = 10};
}

void styleField(QLineEdit* field, double pixels) {
    QFont f = field->font();
    BrandFont::setPixels(f, pixels);
    field->setFont(f);
    field->setFrame(false);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, quiet());
    field->setPalette(pal);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

QPixmap symbol(const QString& name, int side, const QColor& color) {
    QPixmap drawn = Symbols::pixmap(name, side, color);
    // A null pixmap means Symbols had no drawing for the name, so the fallback is drawn at the
    // same side and colour.
    return drawn.isNull() ? Symbols::pixmap(QStringLiteral("sparkles"), side, color) : drawn;
}

} // namespace nolvea::NotchTokens

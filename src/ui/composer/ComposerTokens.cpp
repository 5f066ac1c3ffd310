/*
 * Gives the composer's design tokens: its fonts, inks, sheet looks and fixed sizes, together with
 * helpers that dress a line edit or a combo box in white on the dark glass. Sheet looks come from
 * GlassInk and Brand colours, and the chip's edge switches to the warning colour for an invalid
 * address.
 */
#include "ui/composer/ComposerTokens.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/SheetLooks.h"
#include "ui/kit/widgets/TextLook.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace nolvea::ComposerTokens {

QFont font(double pixels, QFont::Weight weight) {
    return TextLook{.pixels = pixels, .weight = weight}.font();
}

QColor warning(double opacity) {
    return QColor::fromRgbF(1.0f, 0.62f, 0.04f, float(opacity));
}

QColor sendGreen() {
    return QColor::fromRgbF(0.13f, 0.62f, 0.38f);
}

QColor rule() {
    return GlassInk::ink(0.06);
}

QColor addressInk() {
    return QColor(255, 255, 255, 150);
}

QColor avatarFill() {
    return Brand::roxo();
}

SheetLook well() {
    return SheetLooks::glassWell(14);
}

SheetLook chip(bool valid) {
    // Both cases draw a 1 px edge. It is transparent for a valid address, so only its colour
    // changes.
    return {.fill = GlassInk::ink(0.08),
            .radius = SheetLook::kRound,
            .capsule = true,
            .edge = valid ? QColor(Qt::transparent) : warning(0.8),
            .edgeWidth = 1};
}

SheetLook quotedCard() {
    return {.fill = GlassInk::ink(0.04), .radius = 12};
}

SheetLook quotedBar() {
    return {.fill = GlassInk::tertiary(), .radius = 1.5};
}

void picker(QComboBox* box, double pixels) {
    box->setFont(font(pixels));
    // Opaque, as the list opens on whatever lies under the card.
    const QColor ground(44, 44, 50);
    QPalette pal = box->palette();
    // Every colour group gets the same palette, so the picker's look does not change when its
    // window loses focus. Only a disabled picker greys its words.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
            pal.setColor(group, role, ground);
        pal.setColor(group, QPalette::AlternateBase, ground.lighter(110));
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            pal.setColor(group, role,
                         group == QPalette::Disabled ? GlassInk::secondary() : QColor(Qt::white));
        // The bevel roles are all lighter than the ground, so any frame the style draws stays
        // visible on the dark fill.
        pal.setColor(group, QPalette::Light, ground.lighter(150));
        pal.setColor(group, QPalette::Midlight, ground.lighter(125));
        pal.setColor(group, QPalette::Mid, ground.lighter(140));
        pal.setColor(group, QPalette::Dark, ground.lighter(160));
        pal.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 120));
        pal.setColor(group, QPalette::Highlight, Brand::roxo());
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    box->setPalette(pal);
    // The list of choices opens in a window of its own, which takes the application's colours.
    box->view()->setPalette(pal);
}

void plainField(QLineEdit* field, double pixels, QFont::Weight weight) {
    field->setFrame(false);
    // The style sheet keeps the background transparent and the typed text white. The placeholder
    // ink is set through the palette.
    field->setFont(font(pixels, weight));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    QPalette pal = field->palette();
    pal.setColor(QPalette::PlaceholderText, GlassInk::ink(0.45));
    field->setPalette(pal);
}

} // namespace nolvea::ComposerTokens

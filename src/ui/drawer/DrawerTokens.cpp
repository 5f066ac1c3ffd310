/*
 * Builds the drawer's looks from shared glass inks: the card's dark fill with a faint white edge,
 * a row's wash, and the sizes, weights and inks of each text. `searchField` styles a line edit in
 * place so it sits on the search capsule.
 */
#include "ui/drawer/DrawerTokens.h"

#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/SheetLooks.h"

#include <QLineEdit>

namespace nolvea::DrawerTokens {

SheetLook card() {
    return {
        .fill = QColor(24, 22, 32, 235), .radius = 28, .edge = GlassInk::ink(0.12), .edgeWidth = 1};
}

SheetLook search() {
    return SheetLooks::glassCapsule();
}

SheetLook rowWash(double strength) {
    // The wash's opacity is the caller's `strength`, and its corner is `kRowCorner`, so the wash
    // and the header's ring keep one centre.
    return {.fill = GlassInk::ink(strength), .radius = kRowCorner};
}

TextLook title() {
    return {.pixels = 22, .weight = QFont::Bold, .ink = GlassInk::ink()};
}

TextLook counts() {
    return {.pixels = 11, .ink = GlassInk::secondary()};
}

TextLook groupTitle() {
    return {.pixels = 11, .weight = QFont::DemiBold, .ink = GlassInk::secondary()};
}

QMargins groupTitleMargins(bool first) {
    // Left 8, bottom 4, right 0; the top is 0 for the first group and 14 for the others, e.g. `{8,
    // 14, 0, 4}`.
    return {8, first ? 0 : 14, 0, 4};
}

TextLook emptyTitle() {
    return {.pixels = 14, .weight = QFont::DemiBold, .ink = GlassInk::ink()};
}

TextLook emptyHint() {
    return {.pixels = 12, .ink = GlassInk::secondary()};
}

TextLook preview() {
    return {.pixels = 13, .ink = GlassInk::ink()};
}

TextLook meta(bool expanded) {
    if (expanded) return {.pixels = 12, .weight = QFont::DemiBold, .ink = GlassInk::secondary()};
    return {.pixels = 11, .ink = GlassInk::secondary()};
}

void searchField(QLineEdit* field) {
    field->setFrame(false);
    field->setFont(TextLook{.pixels = 13}.font());
    // A transparent background lets the capsule's own wash show through the field.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    QPalette pal = field->palette();
    // The placeholder is the same white as the text, at 0.45 opacity.
    pal.setColor(QPalette::PlaceholderText, GlassInk::ink(0.45));
    field->setPalette(pal);
}

} // namespace nolvea::DrawerTokens

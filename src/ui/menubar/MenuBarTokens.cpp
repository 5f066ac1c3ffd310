/*
 * Supplies the tray window's colours, palette, fonts and the wash of a hovered recent row.
 */
#include "ui/menubar/MenuBarTokens.h"

#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"

#include <QFontDatabase>

namespace nolvea::MenuBarTokens {

QColor background() {
    return QColor(30, 28, 36);
}

QColor frameEdge() {
    return QColor(255, 255, 255, 40);
}

QPalette palette(QPalette base) {
    base.setColor(QPalette::Window, background());
    base.setColor(QPalette::WindowText, GlassInk::primary());
    // Tooltips get the same dark backing and light ink as the window itself.
    base.setColor(QPalette::ToolTipBase, background());
    base.setColor(QPalette::ToolTipText, GlassInk::primary());
    return base;
}

QFont font(double pixels, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setWeight(weight);
    // The system font supplies the face, and the given weight and logical pixel size replace its
    // own.
    BrandFont::setPixels(f, pixels);
    return f;
}

QFont monospace(double pixels) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    BrandFont::setPixels(f, pixels);
    return f;
}

SheetLook rowWash() {
    return {.fill = GlassInk::sheetFill(), .radius = 6};
}

} // namespace nolvea::MenuBarTokens

/*
 * Gives the tray window fixed colours and fonts: a dark background and white ink at 92%, 60% and
 * 35% opacity. The palette call copies the given palette with window and tool-tip roles set to
 * that background and primary ink. Fonts start from the system's general or fixed face and are
 * sized in pixels through BrandFont.
 */
#include "ui/tray/MenuBarStyle.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"

#include <QFontDatabase>

namespace nolvea {

QColor MenuBarStyle::background() {
    return QColor(30, 28, 36);
}

QPalette MenuBarStyle::palette(QPalette base) {
    base.setColor(QPalette::Window, background());
    base.setColor(QPalette::WindowText, primary());
    // Tool tips take the same background and ink as the window itself.
    base.setColor(QPalette::ToolTipBase, background());
    base.setColor(QPalette::ToolTipText, primary());
    return base;
}

QColor MenuBarStyle::primary() {
    return Brand::withOpacity(Qt::white, 0.92);
}

QColor MenuBarStyle::secondary() {
    return Brand::withOpacity(Qt::white, 0.6);
}

QColor MenuBarStyle::tertiary() {
    return Brand::withOpacity(Qt::white, 0.35);
}

QFont MenuBarStyle::font(double pixels, QFont::Weight weight) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Only the weight and pixel size change; the system font's family is kept.
    f.setWeight(weight);
    BrandFont::setPixels(f, pixels);
    return f;
}

QFont MenuBarStyle::monospace(double pixels) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    BrandFont::setPixels(f, pixels);
    return f;
}

} // namespace nolvea

/*
 * Paints the still mark once in black on a clear image and caches it as a mask icon for the tray.
 */
#include "ui/brand/BrandMarkImage.h"

#include "ui/brand/BrandMark.h"
#include "ui/kit/paint/Symbols.h"

#include <QPainter>
#include <QPixmap>

namespace nolvea {

QImage BrandMarkImage::renderMenuBar() {
    QImage image(44, 32, QImage::Format_ARGB32_Premultiplied);
    // 44 × 32 pixels at ratio 2 give the 22 × 16 point area the mark is painted into.
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    BrandMarkInputs in;
    in.style = BrandMarkStyle::mono(Qt::black);
    BrandMark::paintStill(p, QRectF(0, 0, 22, 16), in);
    return image;
}

const QIcon& BrandMarkImage::menuBar() {
    static const QIcon icon = [] {
        const QImage image = renderMenuBar();
        QIcon i;
        if (!image.isNull()) {
            i.addPixmap(QPixmap::fromImage(image));
            i.setIsMask(true); // the tray tints it like a template image
        } else {
            // A null render falls back to a symbol icon.
            i = Symbols::icon("waveform");
        }
        return i;
    }();
    return icon;
}

} // namespace nolvea

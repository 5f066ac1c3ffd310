#include "ui/onboarding/GoogleBadge.h"

#include <QConicalGradient>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace nolvea {

void GoogleBadge::paint(QPainter& p, const QRectF& room, bool plain) {
    const double s = std::min(room.width(), room.height());
    const QRectF square(room.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!plain) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(square, 0.3 * s, 0.3 * s);
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, int(std::lround((plain ? 0.95 : 0.62) * s))));
    QPainterPath letter;
    letter.addText(0, 0, font, QStringLiteral("G"));
    // The letter's own outline, centred in the square.
    letter.translate(square.center() - letter.boundingRect().center());
    // Clockwise from the right, as the colours go round; the painter's angles run the other
    // way, so the stops are laid from the end.
    QConicalGradient round(square.center(), 0);
    const QColor red = QColor::fromRgbF(0.92f, 0.26f, 0.21f);
    round.setColorAt(0, red);
    round.setColorAt(0.25, QColor::fromRgbF(0.26f, 0.52f, 0.96f));
    round.setColorAt(0.5, QColor::fromRgbF(0.2f, 0.66f, 0.33f));
    round.setColorAt(0.75, QColor::fromRgbF(0.98f, 0.74f, 0.02f));
    round.setColorAt(1, red);
    p.fillPath(letter, round);
    p.restore();
}

QIcon GoogleBadge::icon(int side, bool plain) {
    QIcon icon;
    // Sharp on an ordinary screen and on a doubled one.
    for (const double ratio : {1.0, 2.0}) {
        QPixmap picture(QSize(side, side) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        paint(p, QRectF(0, 0, side, side), plain);
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace nolvea

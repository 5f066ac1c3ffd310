/*
 * Draws the installer window's background picture: a centred title, an arrow from the
 * application's slot to the folder's, a pale capsule below each slot, and a card of numbered
 * first-run steps. paint() draws everything in points on a canvas of kWidth by kHeight.
 * render(scale) makes one picture at a given pixel scale. render(folder) writes each entry of
 * files() at its scale and returns the names that could not be written, so an empty list means
 * every file was saved.
 */
#include "ui/preview/DMGBackground.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>

namespace nolvea {

namespace {

// Sizes are in points; a QImage counts 72 of them an inch, so a point size is a pixel size.
QFont systemFont(double points, QFont::Weight weight) {
    QFont f;
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QFont semiboldFace(double points) {
    QFont f = BrandFont::font(BrandFont::Face::semiBold, points, QFont::DemiBold);
    // The size is set again after the face is chosen, so the font has the point size that was
    // asked for, whatever size the face came with.
    f.setPointSizeF(points);
    return f;
}

QColor ink() {
    return Brand::noite();
}

// An open padlock in `box`: the body below, the shackle lifted off to the right.
void paintOpenLock(QPainter& p, const QRectF& box, const QColor& color) {
    const double w = box.width();
    // The body takes 70% of the width and the lower 55% of the height, inset 8% from the left.
    const QRectF body(box.left() + w * 0.08, box.top() + box.height() * 0.45, w * 0.7,
                      box.height() * 0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, w * 0.1, w * 0.1);
    QPainterPath shackle;
    // The shackle's radius is 30% of the body's width, 0.21 of the box's width.
    const double r = body.width() * 0.3;
    const double cx = body.right() - r * 0.4;
    shackle.moveTo(body.center().x(), body.top());
    shackle.lineTo(body.center().x(), box.top() + r + 1);
    // The arc starts on the body's centre line and sweeps over the top to the right.
    shackle.arcTo(QRectF(body.center().x(), box.top() + 1, 2 * r, 2 * r), 180, -180);
    // The stroke ends at body.right() + r and does not return into the body, so the lock reads as
    // open. For a square box of width w, that end lands at about 0.99w across and 0.34w down.
    shackle.lineTo(cx + r * 1.4, box.top() + r * 1.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, w * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shackle);
}

// A bold chevron pointing right, `height` tall, its left edge at `x`.
void paintChevron(QPainter& p, double x, double centreY, double height, const QColor& color) {
    const double half = height / 2;
    QPainterPath path;
    // With height 18 (half 9), the stroke runs from (x+2, y-7) to (x+8, y) and back to (x+2, y+7),
    // inset so the round caps stay inside the height.
    path.moveTo(x + 2, centreY - half + 2);
    path.lineTo(x + half - 1, centreY);
    path.lineTo(x + 2, centreY + half - 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

void paintCapsule(QPainter& p, const QPointF& centre, QSizeF size, const QColor& color) {
    const QRectF r(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                   size.height());
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Corner radii of half the height give fully round ends.
    p.drawRoundedRect(r, size.height() / 2, size.height() / 2);
}

void paintCard(QPainter& p) {
    constexpr double padding = 18, spacing = 9, frameWidth = 580, badge = 20;
    const QFont header = semiboldFace(15);
    const QFont number = systemFont(11, QFont::Bold);
    const QFont title = systemFont(12.5, QFont::DemiBold);
    const QFont detail = systemFont(11.5, QFont::Normal);
    const QFontMetricsF headerM(header), titleM(title), detailM(detail);

    const double symbol = 15;
    // The header row is at least as tall as the 15-point lock, so a small font cannot clip the
    // symbol.
    const double headerHeight = std::max(headerM.height(), symbol);
    // Each row fits its number badge or its two text lines, whichever is taller.
    const double rowHeight = std::max(badge, titleM.height() + 1 + detailM.height());
    const auto& steps = DMGBackground::steps();
    // With the three steps, this is the header, plus three times (9 + row), plus 36 of padding, so
    // the card grows with its text.
    const double contentHeight =
        headerHeight + double(steps.size()) * (spacing + rowHeight) + 2 * padding;
    // The card is centred on the point (330, 365).
    const QRectF card(330 - frameWidth / 2, 365 - contentHeight / 2, frameWidth, contentHeight);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.75));
    p.drawRoundedRect(card, 18, 18);

    double x = card.left() + padding;
    double y = card.top() + padding;
    paintOpenLock(p, QRectF(x, y + (headerHeight - symbol) / 2, symbol, symbol), Brand::roxo());
    p.setFont(header);
    p.setPen(ink());
    p.drawText(QRectF(x + symbol + 6, y, frameWidth, headerHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Na primeira vez que abrir"));
    y += headerHeight;

    for (int i = 0; i < steps.size(); ++i) {
        y += spacing;
        const QRectF circle(x, y, badge, badge);
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::roxo());
        p.drawEllipse(circle);
        p.setFont(number);
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));

        const double textX = x + badge + 10;
        // The text runs from beside the badge to the card's inner right edge.
        const double textWidth = card.right() - padding - textX;
        p.setFont(title);
        p.setPen(ink());
        p.drawText(QRectF(textX, y, textWidth, titleM.height()), Qt::AlignLeft | Qt::AlignTop,
                   steps[i].title);
        p.setFont(detail);
        p.setPen(Brand::withOpacity(ink(), 0.65));
        p.drawText(QRectF(textX, y + titleM.height() + 1, textWidth, detailM.height()),
                   Qt::AlignLeft | Qt::AlignTop, steps[i].detail);
        y += rowHeight;
    }

    // The outline is drawn after the contents, so it sits over everything inside the card.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Brand::withOpacity(ink(), 0.08), 1));
    p.drawRoundedRect(card, 18, 18);
}

} // namespace

const QList<DMGBackground::Step>& DMGBackground::steps() {
    // The list is built once, on the first call, and then shared by every later paint.
    static const QList<Step> steps{
        {QStringLiteral("Abra a Nolvea em Aplicativos."),
         QStringLiteral("Se nada acontecer, o arquivo ainda não pode ser executado.")},
        {QStringLiteral("Clique com o botão direito › Propriedades."),
         QStringLiteral("Marque “Permitir executar como programa”.")},
        {QStringLiteral("Abra a Nolvea de novo."),
         QStringLiteral("Pronto! Isso só acontece na primeira vez.")},
    };
    return steps;
}

const QList<DMGBackground::File>& DMGBackground::files() {
    static const QList<File> files{{QStringLiteral("fundo.png"), 1},
                                   {QStringLiteral("fundo@2x.png"), 2}};
    return files;
}

void DMGBackground::paint(QPainter& p) {
    // The painter's state is saved here and restored at the end, so the caller gets the painter
    // back as it gave it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF canvas(0, 0, kWidth, kHeight);
    // The clip keeps every stroke inside the canvas, whatever the painter's device size.
    p.setClipRect(canvas);
    p.fillRect(canvas, QColor::fromRgbF(0.965f, 0.957f, 0.945f));

    p.setFont(semiboldFace(21));
    p.setPen(ink());
    const QFontMetricsF titleM(p.font());
    p.drawText(QRectF(0, 44 - titleM.height() / 2, kWidth, titleM.height()), Qt::AlignCenter,
               QStringLiteral("Arraste a Nolvea para Aplicativos"));

    // The arrow from the application's slot to the folder's: a bar and a chevron, centred.
    constexpr double bar = 120, gap = 4, chevron = 18;
    // The width is 120 + 4 + 9 = 133, so left is 263.5. The bar is centred at x 323.5, and the
    // chevron starts at x 385.5.
    const double arrowWidth = bar + gap + chevron / 2;
    const double left = 330 - arrowWidth / 2;
    paintCapsule(p, {left + bar / 2, 175}, {bar, 5}, Brand::roxo());
    paintChevron(p, left + bar + gap - 2, 175, chevron, Brand::roxo());

    const QColor backdrop = QColor::fromRgbF(0.5f, 0.5f, 0.58f, 0.55f);
    // Each slot gets a translucent capsule, 112 by 22, centred 66 points below it.
    for (const QPointF slot : {appSlot, folderSlot})
        paintCapsule(p, slot + QPointF(0, 66), {112, 22}, backdrop);

    paintCard(p);
    p.restore();
}

QImage DMGBackground::render(int scale) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_ARGB32_Premultiplied);
    // The device pixel ratio lets paint() work in points: at scale 2 the image has twice the
    // pixels each way, and the drawing stays the same.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    p.end();
    return image;
}

QStringList DMGBackground::render(const QString& folder) {
    // If the folder cannot be made, no error is raised here; the saves below fail and their names
    // are listed.
    QDir().mkpath(folder);
    const QDir dir(folder);
    QStringList failed;
    for (const File& f : files()) {
        const QImage image = render(f.scale);
        QSaveFile file(dir.filePath(f.name));
        // The last bytes are written by the flush, whose failure the commit would not see.
        const bool written = !image.isNull() && file.open(QIODevice::WriteOnly) &&
                             image.save(&file, "PNG") && file.flush() && file.commit();
        // A file that fails is named in the list, and the loop goes on with the next one.
        if (!written) failed << f.name;
    }
    return failed;
}

} // namespace nolvea

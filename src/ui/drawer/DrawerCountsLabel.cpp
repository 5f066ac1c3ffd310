/*
 * A label that, on a change of text while visible, rolls the changed digits from the old text to
 * the new. `setCounts` sets the new text at once, keeps the old one, and starts a progress spring
 * from 0 towards 1. The frame driver calls `step` each frame until the spring settles. While
 * pieces are kept, `paintEvent` draws each one itself at its interpolated place and pose; once
 * they are cleared, plain label painting takes over.
 */
#include "ui/drawer/DrawerCountsLabel.h"

#include "ui/drawer/DrawerMotion.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/Blur.h"

#include <QPainter>
#include <QStyle>

#include <cmath>

namespace nolvea {

DrawerCountsLabel::DrawerCountsLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    m_driver = new FrameDriver(this, [this](double dt) { return step(dt); });
}

void DrawerCountsLabel::setCounts(const QString& text) {
    const QString shown = this->text();
    if (text == shown) return;
    setText(text);
    // A change while rolling starts again from the text it was rolling to.
    if (!isVisible() || FrameClock::shared().reduceMotion() || shown.isEmpty()) {
        // Clearing the pieces sends `paintEvent` back to QLabel's own painting, and jumping to 1
        // leaves the progress settled.
        m_pieces.clear();
        m_progress.jump(1);
        update();
        return;
    }
    // The pieces' `from` indices refer to this text, so it is kept for painting.
    m_from = shown;
    m_pieces = DrawerCountMotion::pieces(shown, text);
    m_direction = DrawerCountMotion::direction(shown, text);
    m_progress.jump(0);
    m_driver->animate(m_progress, 1, DrawerMotion::spring(DrawerMotion::Change::counts));
}

bool DrawerCountsLabel::isRolling() const {
    return !m_pieces.isEmpty() && !m_progress.isSettled();
}

bool DrawerCountsLabel::step(double dt) {
    const bool moving = m_progress.advance(dt);
    // Once the spring settles the pieces go, so the label paints plainly again.
    if (!moving) m_pieces.clear();
    return moving;
}

void DrawerCountsLabel::paintEvent(QPaintEvent* e) {
    if (m_pieces.isEmpty()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QFontMetricsF fm(font());
    const QRectF area = contentsRect();
    // The baseline of one line of text centred vertically in the contents rectangle.
    const double baseline = area.top() + (area.height() - fm.height()) / 2 + fm.ascent();
    const QColor ink = palette().color(foregroundRole());
    const double t = m_progress.value();
    // A character's x is the advance of all the text before it.
    const auto xOf = [&](const QString& text, int index) {
        return area.left() + fm.horizontalAdvance(text.left(index));
    };
    const QString to = text();
    const qreal dpr = devicePixelRatioF();
    for (const DrawerCountMotion::Piece& piece : m_pieces) {
        double x = 0;
        // A piece in both texts slides linearly from its old x to its new one; e.g. from x=10 to
        // x=20 at t=0.25 it is drawn at 12.5. Entering pieces stay at their new place and leaving
        // ones at their old.
        if (piece.from >= 0 && piece.to >= 0)
            x = xOf(m_from, piece.from) + (xOf(to, piece.to) - xOf(m_from, piece.from)) * t;
        else if (piece.to >= 0)
            x = xOf(to, piece.to);
        else
            x = xOf(m_from, piece.from);
        const Pose pose = DrawerCountMotion::pose(piece.role, t, m_direction, fm.height());
        // Nearly invisible pieces are skipped.
        if (pose.opacity <= 0.01) continue;
        const QRectF box(x, baseline - fm.ascent(), fm.horizontalAdvance(piece.text), fm.height());
        p.save();
        p.setOpacity(pose.opacity);
        p.setTransform(pose.transform(box), true);
        if (pose.blur > 0.05) {
            // The piece drawn apart and softened, as the digit is on its way.
            const int pad = int(std::ceil(3 * pose.blur));
            // The image is `pad` larger on every side, two pixels wider besides, in device pixels;
            // blur 1 gives pad 3.
            const QSize size = (box.size().toSize() + QSize(2 * pad + 2, 2 * pad)) * dpr;
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter ip(&image);
                ip.scale(dpr, dpr);
                ip.setRenderHint(QPainter::TextAntialiasing);
                ip.setFont(font());
                ip.setPen(ink);
                ip.drawText(QPointF(pad, pad + fm.ascent()), piece.text);
            }
            image = blurred(image, pose.blur * dpr);
            image.setDevicePixelRatio(dpr);
            // Moving back by `pad` lines the text in the image up with the box.
            p.drawImage(QPointF(box.left() - pad, box.top() - pad), image);
        } else {
            p.setPen(ink);
            p.drawText(QPointF(box.left(), baseline), piece.text);
        }
        p.restore();
    }
}

} // namespace nolvea

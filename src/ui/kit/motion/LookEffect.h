#pragma once

#include "ui/kit/motion/Look.h"

#include <QGraphicsEffect>

namespace nolvea {

// Draws a widget and everything in it with a look: faded, moved, scaled and blurred, without
// touching its layout or where it takes clicks. At rest it steps aside and the widget draws as
// usual. The one effect of the screens: whatever comes, goes or changes is drawn through it.
class LookEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    // A large view may blur at half its resolution: a quarter of the work, and the blur hides
    // the difference.
    enum class BlurDetail { full, half };

    explicit LookEffect(QObject* parent = nullptr);

    const Look& look() const { return m_look; }
    void setLook(const Look& look);
    void setBlurDetail(BlurDetail detail) { m_blurDetail = detail; }

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Draws `picture` with its top-left corner at `at` as `look` says, for a view whose own
    // bounds are `bounds` (the anchor is a fraction of them).
    static void paint(QPainter& painter, const QPixmap& picture, QPointF at, const QRectF& bounds,
                      const Look& look, BlurDetail detail = BlurDetail::full);

protected:
    void draw(QPainter* painter) override;

private:
    Look m_look;
    BlurDetail m_blurDetail = BlurDetail::full;
};

} // namespace nolvea

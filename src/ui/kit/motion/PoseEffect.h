#pragma once

#include "ui/kit/motion/Pose.h"

#include <QGraphicsEffect>

namespace nolvea {

// Draws a widget and everything in it with a pose: faded, moved, scaled and blurred, without
// touching its layout or where it takes clicks. At rest it steps aside and the widget draws as
// usual. The one effect of the screens: whatever comes, goes or changes is drawn through it.
class PoseEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    // A large view may blur at half its resolution: a quarter of the work, and the blur hides
    // the difference.
    enum class BlurDetail { full, half };

    explicit PoseEffect(QObject* parent = nullptr);

    const Pose& pose() const { return m_pose; }
    void setPose(const Pose& pose);
    void setBlurDetail(BlurDetail detail) { m_blurDetail = detail; }

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Draws `picture` with its top-left corner at `at` as `pose` says, for a view whose own
    // bounds are `bounds` (the anchor is a fraction of them).
    static void paint(QPainter& painter, const QPixmap& picture, QPointF at, const QRectF& bounds,
                      const Pose& pose, BlurDetail detail = BlurDetail::full);

protected:
    void draw(QPainter* painter) override;

private:
    Pose m_pose;
    BlurDetail m_blurDetail = BlurDetail::full;
};

} // namespace nolvea

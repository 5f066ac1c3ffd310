#include "ui/kit/motion/StillPicture.h"

#include "ui/kit/motion/PoseEffect.h"

#include <QPainter>

namespace nolvea {

StillPicture::StillPicture(QPixmap picture, QWidget* parent)
    : QWidget(parent)
    , m_picture(std::move(picture)) {
    // Clicks go through the picture to whatever is beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The widget takes the picture's logical size, not its device-pixel size.
    resize(m_picture.deviceIndependentSize().toSize());
}

StillPicture* StillPicture::of(QWidget* view, QWidget* parent) {
    auto* picture = new StillPicture(pictureOf(view), parent);
    // The view's top-left corner is mapped into the parent's coordinates, so the picture covers
    // exactly where the view stands.
    picture->setGeometry(QRect(view->mapTo(parent, QPoint(0, 0)), view->size()));
    picture->raise();
    return picture;
}

QPixmap StillPicture::pictureOf(QWidget* view) {
    const qreal dpr = view->devicePixelRatioF();
    // The pixmap is allocated in device pixels, so the picture stays sharp on high-density
    // screens.
    QPixmap picture(view->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    // A transparent fill means pixels the view doesn't paint stay clear.
    picture.fill(Qt::transparent);
    view->render(&picture, {}, {}, QWidget::DrawChildren);
    return picture;
}

Pose StillPicture::pose() const {
    auto* effect = qobject_cast<PoseEffect*>(graphicsEffect());
    return effect ? effect->pose() : Pose{};
}

void StillPicture::setPose(const Pose& pose) {
    auto* effect = qobject_cast<PoseEffect*>(graphicsEffect());
    if (!effect) {
        // A rest pose on a picture without an effect needs nothing, so no effect is created.
        if (pose == Pose{}) return;
        effect = new PoseEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setPose(pose);
}

void StillPicture::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, m_picture);
}

} // namespace nolvea

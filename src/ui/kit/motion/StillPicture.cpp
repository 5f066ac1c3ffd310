#include "ui/kit/motion/StillPicture.h"

#include "ui/kit/motion/LookEffect.h"

#include <QPainter>

namespace nolvea {

StillPicture::StillPicture(QPixmap picture, QWidget* parent)
    : QWidget(parent)
    , m_picture(std::move(picture)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(m_picture.deviceIndependentSize().toSize());
}

StillPicture* StillPicture::of(QWidget* view, QWidget* parent) {
    auto* picture = new StillPicture(pictureOf(view), parent);
    picture->setGeometry(QRect(view->mapTo(parent, QPoint(0, 0)), view->size()));
    picture->raise();
    return picture;
}

QPixmap StillPicture::pictureOf(QWidget* view) {
    const qreal dpr = view->devicePixelRatioF();
    QPixmap picture(view->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    view->render(&picture, {}, {}, QWidget::DrawChildren);
    return picture;
}

Look StillPicture::look() const {
    auto* effect = qobject_cast<LookEffect*>(graphicsEffect());
    return effect ? effect->look() : Look{};
}

void StillPicture::setLook(const Look& look) {
    auto* effect = qobject_cast<LookEffect*>(graphicsEffect());
    if (!effect) {
        if (look == Look{}) return;
        effect = new LookEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setLook(look);
}

void StillPicture::paintEvent(QPaintEvent*) {
    QPainter(this).drawPixmap(0, 0, m_picture);
}

} // namespace nolvea

#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace nolvea::test {

// Saves the drawer's view as it draws itself over a desktop's gradient, under
// screenshots/drawer-<name>.png in the build folder.
inline void saveDrawerShot(QWidget& view, const QString& name) {
    QCoreApplication::processEvents();
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    QLinearGradient desk(0, 0, 400, 900);
    desk.setColorAt(0, QColor(0x3a, 0x4a, 0x6a));
    desk.setColorAt(1, QColor(0x8a, 0x6a, 0x9a));
    QPainter p(&image);
    p.fillRect(image.rect(), desk);
    view.render(&p, {}, {}, QWidget::DrawChildren);
    p.end();
    image.save(dir + QStringLiteral("/drawer-") + name + QStringLiteral(".png"));
}

} // namespace nolvea::test

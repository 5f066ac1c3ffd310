#pragma once

#include "ui/kit/motion/Pose.h"

#include <QPixmap>
#include <QWidget>

namespace nolvea {

// A still picture of a widget that was replaced, left to fade or blur away while the widget
// itself is gone: nothing of it can be clicked, focused or read any more.
class StillPicture : public QWidget {
    Q_OBJECT

public:
    StillPicture(QPixmap picture, QWidget* parent);

    // A picture of `view` laid where it stands in `parent`, one of its ancestors, above what
    // is there already. Whatever the view ran has nothing to do with it.
    static StillPicture* of(QWidget* view, QWidget* parent);
    // What `view` and its children draw, on clear pixels: the window's background behind it is
    // not part of the picture, and would leave as a slab of the platform's colour.
    static QPixmap pictureOf(QWidget* view);

    // How it is drawn while it leaves; at rest it draws as it was taken.
    Pose pose() const;
    void setPose(const Pose& pose);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace nolvea

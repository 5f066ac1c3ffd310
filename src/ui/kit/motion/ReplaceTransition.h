#pragma once

#include "ui/kit/motion/AppearTransition.h"
#include "ui/kit/motion/Pose.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace nolvea {

class FrameDriver;
class PoseEffect;
class StillPicture;

// Replaces what a widget shows with a transition: just before the change a picture of the
// old pose is taken and leaves where it was, while the widget comes in anew. The picture
// takes no clicks and is gone once it has left.
class ReplaceTransition : public QObject {
    Q_OBJECT

public:
    // `pose` gives the pose at a progress from 0 (coming or gone) to 1 (at rest).
    ReplaceTransition(QWidget* target, SpringSpec spring, PoseAt pose);

    // Call just before the target changes. Does nothing while the target is not on screen or
    // motion is reduced.
    void aboutToChange();
    bool isRunning() const;
    // The picture on its way out, while there is one.
    QWidget* leaving() const;
    double progress() const { return m_in.progress(); }

private:
    bool step(double dt);
    void apply();

    QWidget* m_target;
    SpringSpec m_spring;
    PoseAt m_pose;
    PoseEffect* m_effect;
    FrameDriver* m_driver;
    QPointer<StillPicture> m_ghost;
    AppearTransition m_in{true};
    AppearTransition m_out;
};

} // namespace nolvea

#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace nolvea {

// Notifications on the desktop.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Resumes once the desktop has shown it. Throws `PersonalDataError` when no notification
    // service answers.
    virtual QCoro::Task<void> show(QString title, QString body) = 0;
};

} // namespace nolvea

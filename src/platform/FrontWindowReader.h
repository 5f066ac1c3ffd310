#pragma once

#include "platform/FrontWindow.h"

#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>

namespace nolvea {

// Finds the window in front. Used on the main thread.
class FrontWindowReader {
public:
    virtual ~FrontWindowReader() = default;

    // The active window, or nothing when there is none or the window system cannot be asked.
    // A reader that must ask other programs (`answersAtOnce` false) gives the window it found
    // last, without asking.
    virtual std::optional<FrontWindow> frontWindow() = 0;
    // Whether `frontWindow` tells the window in front now.
    virtual bool answersAtOnce() const { return true; }
    // The active window, asked for now without blocking: the caller goes on while other
    // programs answer, and resumes on its own thread.
    virtual QCoro::Task<std::optional<FrontWindow>> readFrontWindow() { co_return frontWindow(); }

    // Brings the application of this process to the front again, with the keyboard focus in
    // its topmost window; nothing to do when it is in front already. Whether it is in front
    // once the task ends: false when it has no window on screen, the window system cannot be
    // asked or the window manager would not. The event loop runs while the window manager
    // takes its time.
    virtual QCoro::Task<bool> bringToFront(qint32 processID) = 0;

    // The icon of the application of this process, a QImage: the one its window shows, else
    // the one its desktop entry names. Invalid when it has none or shows no window.
    virtual QVariant applicationIcon(qint32 processID) = 0;
};

} // namespace nolvea

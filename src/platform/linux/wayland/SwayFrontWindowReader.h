#pragma once

#include "platform/FrontWindowReader.h"

#include <QString>

#include <memory>

namespace nolvea {

// The window in front as sway names it through its IPC socket: the focused window's
// application id (a native window) or X11 class (an XWayland one), its title and process. The
// compositor knows every window, those of programs absent from the accessibility bus (foot)
// too. Where sway does not answer, or names a window of this process, `other` is asked; it
// also raises windows and finds icons. Main thread.
class SwayFrontWindowReader final : public FrontWindowReader {
public:
    // The most one question to sway may take; it answers at once unless it hangs.
    static constexpr int budgetMilliseconds = 2000;

    // `socket`: sway's IPC socket, as SWAYSOCK names it.
    SwayFrontWindowReader(QString socket, std::shared_ptr<FrontWindowReader> other);
    ~SwayFrontWindowReader() override;

    std::optional<FrontWindow> frontWindow() override;
    QCoro::Task<std::optional<FrontWindow>> readFrontWindow() override;
    QCoro::Task<bool> bringToFront(qint32 processID) override;
    QVariant applicationIcon(qint32 processID) override;

private:
    struct Answer {
        bool answered = false;
        std::optional<FrontWindow> window; // none where no window has the focus
    };
    Answer ask() const;

    QString m_socket;
    std::shared_ptr<FrontWindowReader> m_other;
};

} // namespace nolvea

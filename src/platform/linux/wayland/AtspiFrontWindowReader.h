#pragma once

#include "platform/FrontWindowReader.h"

#include <QHash>
#include <QImage>

#include <chrono>
#include <memory>

namespace nolvea {

class AtspiAccessibilityReader;

// The window in front of a Wayland session, as the accessibility bus sees it: the active frame
// of an application, with the application's name (also standing for its class), the frame's
// title and the process. The window manager's hints would show only XWayland's windows there.
// The applications are asked without blocking, every one at once and never this process; the
// window found last is what `frontWindow` gives. No program may raise another's window under
// Wayland: an application is in front only when the person put it there. Icons come from
// XWayland windows, or from the application's desktop entry. Main thread.
class AtspiFrontWindowReader final : public FrontWindowReader {
public:
    // The most one reading may take.
    static constexpr std::chrono::milliseconds budget{2000};

    // `x11`: the reader of XWayland's windows, for their icons; none when null.
    explicit AtspiFrontWindowReader(std::shared_ptr<FrontWindowReader> x11 = nullptr);
    ~AtspiFrontWindowReader() override;

    std::optional<FrontWindow> frontWindow() override;
    bool answersAtOnce() const override { return false; }
    QCoro::Task<std::optional<FrontWindow>> readFrontWindow() override;
    QCoro::Task<bool> bringToFront(qint32 processID) override;
    QVariant applicationIcon(qint32 processID) override;

private:
    std::shared_ptr<FrontWindowReader> m_x11;
    std::unique_ptr<AtspiAccessibilityReader> m_bus;
    std::optional<FrontWindow> m_last;     // the window found in front last
    QHash<qint32, QString> m_applications; // the names of the processes found so far
    QHash<QString, QImage> m_entryIcons;   // by application name; null where none was found
};

} // namespace nolvea

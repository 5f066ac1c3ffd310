#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/FrontWindow.h"

#include <QString>

class QDBusConnection;

namespace nolvea {

// The accessibility layer of the Linux desktop (AT-SPI), spoken to directly on its bus
// without waiting for the answers. "Enabled" is the bus's own switch
// (`org.a11y.Status.IsEnabled`), which toolkits follow to expose their elements. The
// focused-text search runs on the main thread.
class AtspiAccessibilityReader final : public AccessibilityReader {
public:
    AtspiAccessibilityReader() = default;
    ~AtspiAccessibilityReader() override;
    AtspiAccessibilityReader(const AtspiAccessibilityReader&) = delete;
    AtspiAccessibilityReader& operator=(const AtspiAccessibilityReader&) = delete;

    bool isEnabled() override;
    QCoro::Task<std::optional<FocusedText>> focusedText(qint32 processID,
                                                        std::chrono::milliseconds limit) override;

    // An application's window as the bus shows it: `active` when it is the one in front.
    struct Window {
        FrontWindow window; // the application's name stands for its class
        bool active = false;
    };
    // The active window of every application on the bus but this process, or only of the one
    // of `processID` (then that application alone, not active, when none of its windows is).
    // Every application is asked at once, so one slow to answer holds up no other, and this
    // process is never asked: its answers would wait for the thread that asks. Nothing when
    // none was found within `limit`.
    QCoro::Task<std::optional<Window>> activeWindow(qint32 processID,
                                                    std::chrono::milliseconds limit);

    // Whether the accessibility bus runs in this session.
    static bool busRuns();
    // Whether it runs and tells its address within `budget` (at most a second).
    static bool busAnswers(std::chrono::milliseconds budget);
    // Switches the bus's "enabled" flag; false when the bus did not take it.
    static bool setEnabled(bool enabled);

private:
    // The connection to the accessibility bus, made on first use and again once it broke.
    QCoro::Task<std::optional<QDBusConnection>> connection(std::chrono::milliseconds limit);

    QString m_connectionName;
};

} // namespace nolvea

#pragma once

#include "core/HotkeyChoice.h"
#include "platform/HotkeyBinding.h"
#include "platform/KeyEvent.h"
#include "support/Clock.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace nolvea {

class DesktopError;
class KeyEventSource;

// The desktop-wide listener for the push-to-talk key. Keys are heard on a thread of the key
// source and judged here, on the main thread, where the callbacks run. Each reports an edge
// only: a repeated state is never reported twice.
//
// The trigger (`HotkeyChoice`) maps to one key: fn to Menu, rightOption to Alt_R or AltGr,
// rightCommand to Super_R. It goes down with its key's press and up with that key's release,
// whatever other keys are held. While the monitor runs, the key source keeps the trigger's own
// press and release from the applications, so the one in front never acts on them, and lets
// every other key through: that takes a round trip to the display, which nobody waits for;
// `onTriggerKept` says when it holds.
class HotkeyMonitor : public QObject {
    Q_OBJECT

public:
    // Listens through the installed key source when `source` is null.
    explicit HotkeyMonitor(std::shared_ptr<KeyEventSource> source = nullptr,
                           QObject* parent = nullptr);
    ~HotkeyMonitor() override;

    std::function<void()> onTriggerDown = [] {};
    std::function<void()> onTriggerUp = [] {};
    std::function<void(bool down)> onControlChange = [](bool) {};
    std::function<void()> onEscape = [] {};
    // A key that is not a modifier went down while the trigger is held.
    std::function<void()> onOtherKey = [] {};
    // Every key the listener hears, before it is judged (the onboarding's live key test).
    std::function<void(const KeyEvent&)> onKey;
    // The trigger's key is kept from the applications now, after a start or a new trigger:
    // the keys heard after this call found it kept.
    std::function<void()> onTriggerKept = [] {};

    HotkeyChoice trigger() const { return m_trigger; }
    // Takes effect with the next key event. A held trigger of the old choice is let go.
    void setTrigger(HotkeyChoice trigger);

    bool isRunning() const { return m_running; }
    // Whether the current trigger's key is kept from the applications yet.
    bool isTriggerKept() const { return m_triggerKept; }
    // Starts listening. While the key listener cannot start, retries every 2 s (so a display
    // that comes up later is heard without a restart); in a session without X11 it gives up
    // at once. Does nothing while running.
    void start();
    // Why the last attempt to start failed; nothing while running or before the first start.
    std::optional<DesktopError> lastError() const;
    // How the key reaches the listener: heard on the display, or handed over by the desktop.
    HotkeyBinding binding() const;

Q_SIGNALS:
    void bindingChanged();

public:
private:
    bool tryStart();
    // Asks the key source to keep the current trigger's key.
    void keepTrigger();
    void handle(const KeyEvent& event);
    void setTriggerDown(bool down);

    std::shared_ptr<KeyEventSource> m_source;
    HotkeyChoice m_trigger = HotkeyChoice::fn;
    bool m_running = false;
    bool m_triggerKept = false;
    quint64 m_keepRequests = 0; // only the latest request's answer counts
    std::unique_ptr<ClockTimer> m_retryTimer;
    std::unique_ptr<DesktopError> m_lastError;
    bool m_triggerDown = false;
    bool m_leftControlDown = false;
    bool m_rightControlDown = false;
};

} // namespace nolvea

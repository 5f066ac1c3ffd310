#pragma once

#include "platform/HotkeyCommandSink.h"
#include "platform/KeyEventSource.h"

#include <QObject>
#include <QString>

#include <memory>

namespace nolvea {

class GlobalShortcutsPortal;

// The push-to-talk key as the desktop hands it over, beside the display's own key listener
// where there is one (X11): commands (`nolvea --hotkey …`, run by the desktop for a key bound
// in its settings) and, in a Wayland session, the global shortcuts portal. Both come out as
// the trigger's key going down and up, so the hotkey's gestures (hold, tap, double tap) apply
// to them unchanged; the agent's variant holds Control around the key, and a toggle is a
// double tap, which starts hands-free listening or, during it, ends it. Commands run as
// programs of their own can arrive out of order, and their issue times put them back: a
// release that comes before its press waits for it, a press issued before a release already
// acted on (a desktop repeating the held key's command) is dropped, and a release issued before
// a press already heard (a quick next hold whose press outran it) is dropped too: only the
// newest hold's release lets the key go. Main thread.
class DesktopTriggerSource final : public QObject, public KeyEventSource, public HotkeyCommandSink {
    Q_OBJECT

public:
    // The portal's shortcuts: push-to-talk, and push-to-talk with the agent.
    static const QString talkShortcut;
    static const QString agentShortcut;

    // `display`: the display's key listener, none under Wayland. `portal`: the shortcuts
    // portal to bind, none under X11.
    DesktopTriggerSource(std::shared_ptr<KeyEventSource> display,
                         std::shared_ptr<GlobalShortcutsPortal> portal, QObject* parent = nullptr);
    ~DesktopTriggerSource() override;

    std::optional<DesktopError> start(Sink sink) override;
    // Binds the portal's shortcuts with the first key set after the start, proposing it.
    void setTriggerKey(std::optional<KeyEvent::Key> key, std::function<void()> kept = {}) override;
    HotkeyBinding binding() const override;
    void watchBinding(std::function<void()> changed) override;

    void receive(const HotkeyCommand& command) override;

    // The portal's name of `key` for its proposed trigger (such as "Menu").
    static QString triggerName(KeyEvent::Key key);

private:
    void press(bool agent);
    void release();
    // Lets the key go for a release, noting when the desktop issued it.
    void releaseIssued(const HotkeyCommand& command);
    void send(KeyEvent::Key key, bool pressed);
    void heard();
    void bindingMayHaveChanged();

    std::shared_ptr<KeyEventSource> m_display;
    std::shared_ptr<GlobalShortcutsPortal> m_portal;
    Sink m_sink;
    bool m_started = false;
    KeyEvent::Key m_key = KeyEvent::Key::menu;
    bool m_down = false;
    bool m_downWithControl = false;
    std::optional<HotkeyCommand> m_earlyRelease;
    // When the desktop issued the newest press heard while the key is held (the hold's own
    // repeats, or a later hold's press that outran the release before it), and the last
    // release acted on.
    std::optional<qint64> m_newestPressAt;
    std::optional<qint64> m_releasedAt;
    bool m_heard = false;
    HotkeyBinding m_lastBinding;
    std::function<void()> m_bindingChanged;
};

} // namespace nolvea

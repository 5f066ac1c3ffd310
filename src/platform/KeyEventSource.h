#pragma once

#include "platform/DesktopError.h"
#include "platform/HotkeyBinding.h"
#include "platform/KeyEvent.h"

#include <functional>
#include <optional>

namespace nolvea {

// The desktop-wide key listener. It only listens: events reach their applications unchanged,
// but for the trigger key it is asked to keep.
class KeyEventSource {
public:
    using Sink = std::function<void(const KeyEvent&)>;

    virtual ~KeyEventSource() = default;

    // Begins listening on a thread of its own; `sink` then runs on that thread for every key
    // press and release. Nothing when listening began, else why it could not. Once started,
    // a later call only replaces the sink.
    virtual std::optional<DesktopError> start(Sink sink) = 0;

    // Keeps `key` from the applications, whatever other keys are held: its press and release
    // reach this listener alone, so the application in front never acts on them (a context
    // menu, a launcher, a focused menu bar). Every other key still reaches the desktop and the
    // applications, also while `key` is held; from such a key on, the held key is part of a
    // shortcut, and its release goes where it would without the listener. A key that types
    // characters through others (AltGr as the layout's level-3 shift) is left to the
    // applications. `std::nullopt` lets every key through again. Returns at once, also when called
    // before `start`: the listening thread puts the grab in place, then calls `kept` there, unless
    // a later call replaced the key first or listening ended. Key events heard after `kept` already
    // find the grab in place.
    virtual void setTriggerKey(std::optional<KeyEvent::Key> key,
                               std::function<void()> kept = {}) = 0;

    // How the trigger reaches this listener.
    virtual HotkeyBinding binding() const { return {}; }
    // `changed` runs, on the main thread, whenever `binding()` changes; one watcher at a time.
    virtual void watchBinding(std::function<void()> changed) { (void)changed; }
};

} // namespace nolvea

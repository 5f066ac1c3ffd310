#pragma once

#include "platform/DesktopError.h"
#include "platform/PasteChord.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace nolvea {

// Posts synthetic keystrokes to whatever window has the keyboard focus.
class KeyPoster {
public:
    virtual ~KeyPoster() = default;

    // Presses and releases the chord; nothing when it was posted, else why not. The desktop
    // may first ask the person whether to allow it: the task waits for the answer while the
    // event loop runs.
    virtual QCoro::Task<std::optional<DesktopError>> post(PasteChord chord) = 0;

    // Told `true` when the desktop starts asking the person whether to allow the keys, and
    // `false` once they answered; replaces the one before.
    void watchPermission(std::function<void(bool asking)> watcher) {
        m_permissionWatcher = std::move(watcher);
    }

protected:
    void permissionAsked(bool asking) const {
        if (m_permissionWatcher) m_permissionWatcher(asking);
    }

private:
    std::function<void(bool asking)> m_permissionWatcher;
};

} // namespace nolvea

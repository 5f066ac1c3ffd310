#pragma once

#include "speech/TextPaste.h"
#include "support/Promise.h"

#include <vector>

namespace nolvea {

// Pastes once the push-to-talk key is up: while it is held the application would read the
// paste keystroke with it (Super+Control+V pastes nothing), and the key's release would then
// reach the application. The press that ends hands-free listening may still be held when the
// text is ready. Main thread.
class PasteOnRelease : public TextPaste {
public:
    // `target` outlives this.
    explicit PasteOnRelease(TextPaste& target)
        : m_target(target) {}

    void keyDown() { m_held = true; }
    // Lets the waiting pastes go.
    void keyUp();

    QCoro::Task<> paste(QString text) override;

private:
    TextPaste& m_target;
    bool m_held = false;
    std::vector<Promise<>> m_waiters; // settled as the key goes up
};

} // namespace nolvea

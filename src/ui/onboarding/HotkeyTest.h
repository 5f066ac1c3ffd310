#pragma once

#include "audio/Sounds.h"
#include "core/HotkeyChoice.h"
#include "platform/KeyEvent.h"

#include <QString>

#include <optional>

namespace nolvea {

// The live push-to-talk test of the hotkey page: which key is held, whether a press and
// release of the chosen key was seen, and what each key event asks for.
class HotkeyTest {
public:
    // What one key event asks of the page, in order: choose another key, then play a cue.
    struct Reaction {
        std::optional<HotkeyChoice> select;
        std::optional<Sounds::Cue> cue;
        bool changed = false; // `pressed` or `worked` changed

        friend bool operator==(const Reaction&, const Reaction&) = default;
    };

    bool pressed() const { return m_pressed; }
    bool worked() const { return m_worked; }

    // One press or release of `key` while `chosen` is the push-to-talk key.
    Reaction handle(KeyEvent::Key key, bool down, HotkeyChoice chosen);
    // Another key was chosen (a click or a press): it has to be tried again.
    void chose();

    // While the key does not reach the program (`HotkeyRouteTexts::keyReaches`), the test asks
    // for it to be bound rather than held.
    QString title(HotkeyChoice chosen, bool keyReaches) const;
    QString detail(bool keyReaches) const;

private:
    bool m_pressed = false;
    bool m_worked = false;
};

} // namespace nolvea

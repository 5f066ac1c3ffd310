#pragma once

#include <QString>

namespace nolvea {

// The keystroke that makes the front window paste.
enum class PasteChord {
    controlV,      // most applications
    controlShiftV, // terminals, where Control+V means something else
    shiftInsert,   // xterm and rxvt, which take no Control+Shift+V and read the primary selection
};

// The key a chord presses with its modifiers held.
enum class PasteKey { v, insert };

// What the posters press for a chord and what the person reads for it.
namespace PasteChords {

bool control(PasteChord chord);
bool shift(PasteChord chord);
PasteKey key(PasteChord chord);
// As the person reads it: "Ctrl+Shift+V".
QString name(PasteChord chord);
// Whether the applications pasting with it read the primary selection (what a selection with
// the mouse sets), not the clipboard.
bool readsPrimary(PasteChord chord);

} // namespace PasteChords

} // namespace nolvea

/*
 * Answers each PasteChords query by reading one row of a constant table indexed by the chord's
 * enum value. A compile-time check keeps the rows in step with the enum, so every accessor is a
 * plain array read.
 */
#include "platform/PasteChord.h"

#include "support/Required.h"

#include <iterator>

namespace nolvea::PasteChords {

namespace {

struct ChordRow {
    Required<PasteChord> chord;
    Required<bool> control;
    Required<bool> shift;
    Required<PasteKey> key;
    Required<const char*> name;
    Required<bool> readsPrimary;
};

// Indexed by PasteChord.
constexpr ChordRow kChords[] = {
    {.chord = PasteChord::controlV,
     .control = true,
     .shift = false,
     .key = PasteKey::v,
     .name = "Ctrl+V",
     .readsPrimary = false},
    {.chord = PasteChord::controlShiftV,
     .control = true,
     .shift = true,
     .key = PasteKey::v,
     .name = "Ctrl+Shift+V",
     .readsPrimary = false},
    {.chord = PasteChord::shiftInsert,
     .control = false,
     .shift = true,
     .key = PasteKey::insert,
     .name = "Shift+Insert",
     .readsPrimary = true},
};

// Row i must carry the chord whose value is i, and there must be exactly three rows; a reordered
// or added value without its row fails the build.
constexpr bool chordsFollowTheEnum() {
    for (int i = 0; i < int(std::size(kChords)); ++i)
        if (int(*kChords[i].chord) != i) return false;
    return std::size(kChords) == 3;
}
static_assert(chordsFollowTheEnum(), "one row per chord, in the order of PasteChord");

// The enum value is the row's index: controlV reads row 0, shiftInsert row 2.
const ChordRow& row(PasteChord chord) {
    return kChords[int(chord)];
}

} // namespace

bool control(PasteChord chord) {
    return row(chord).control;
}

bool shift(PasteChord chord) {
    return row(chord).shift;
}

PasteKey key(PasteChord chord) {
    return row(chord).key;
}

QString name(PasteChord chord) {
    return QString::fromLatin1(*row(chord).name);
}

bool readsPrimary(PasteChord chord) {
    return row(chord).readsPrimary;
}

} // namespace nolvea::PasteChords

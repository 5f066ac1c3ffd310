/*
 * Holds the single table of what each history kind shows. It is built once and shared by
 * reference, and of() indexes it by the enumeration's value, so the row order must match the
 * enumeration.
 */
#include "ui/shared/HistoryKinds.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/GlassInk.h"

namespace nolvea::HistoryKinds {

// The table is a function-local static: built on the first call, thread-safely in C++11, and kept
// until the program ends. References to its rows therefore stay valid.
const std::vector<HistoryKindRow>& all() {
    // Only the dictation row previews its output; edits and agent requests preview what was said.
    static const std::vector<HistoryKindRow> rows{
        {.kind = HistoryEntry::Kind::dictation,
         .label = QStringLiteral("Ditado"),
         .symbol = QStringLiteral("waveform"),
         .tint = GlassInk::ink(0.65),
         .traySymbol = QStringLiteral("waveform"),
         .previewsOutput = true},
        {.kind = HistoryEntry::Kind::edit,
         .label = QStringLiteral("Edição"),
         .symbol = QStringLiteral("pencil.and.scribble"),
         .tint = GlassInk::ink(0.65),
         .traySymbol = QStringLiteral("pencil"),
         .previewsOutput = false},
        {.kind = HistoryEntry::Kind::agent,
         .label = QStringLiteral("Agente"),
         .symbol = QStringLiteral("sparkles"),
         .tint = Brand::roxoClaro(),
         .traySymbol = QStringLiteral("sparkles"),
         .previewsOutput = false},
    };
    return rows;
}

// A kind whose value has no row makes at() throw std::out_of_range rather than read past the
// table.
const HistoryKindRow& of(HistoryEntry::Kind kind) {
    // The rows stand in the enumeration's order, which the table test holds them to.
    return all().at(std::size_t(kind));
}

} // namespace nolvea::HistoryKinds

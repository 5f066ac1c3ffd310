#pragma once

#include "core/HistoryEntry.h"
#include "support/Required.h"

#include <QColor>
#include <QString>

#include <vector>

namespace nolvea {

// What the screens show of an entry's kind: a new kind is one more row.
struct HistoryKindRow {
    Required<HistoryEntry::Kind> kind;
    // "Ditado", at the head of an entry's line of details.
    Required<QString> label;
    // The badge of the drawer's and the island's rows, and its ink.
    Required<QString> symbol;
    Required<QColor> tint;
    // The smaller symbol of the tray's recent rows.
    Required<QString> traySymbol;
    // Whether a preview shows what was written, rather than what was said.
    Required<bool> previewsOutput;
};

namespace HistoryKinds {

// Every kind once, in the order of the enumeration.
const std::vector<HistoryKindRow>& all();
const HistoryKindRow& of(HistoryEntry::Kind kind);

} // namespace HistoryKinds

} // namespace nolvea

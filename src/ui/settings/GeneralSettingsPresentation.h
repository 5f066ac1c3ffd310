#pragma once

#include "core/HotkeyChoice.h"
#include "core/OverlayStyle.h"
#include "support/Required.h"

#include <QString>

#include <vector>

namespace nolvea {

// The fixed texts and choices of the general pane.
namespace GeneralSettingsPresentation {

struct Language {
    QString identifier;
    QString label;
};
// The speech languages offered, in display order.
const std::vector<Language>& languages();

QString hotkeyLabel(HotkeyChoice choice);
// A place the overlay can show, as "Onde mostrar" offers it: a new place is one more row.
struct OverlayChoice {
    Required<OverlayStyle> style;
    Required<QString> label;
};
// Every place once, in the order of the enumeration and of the picker.
const std::vector<OverlayChoice>& overlayChoices();
QString overlayLabel(OverlayStyle style);
// The explanation under "Onde mostrar".
QString notchDetail(bool hasHardwareNotch);

} // namespace GeneralSettingsPresentation

} // namespace nolvea

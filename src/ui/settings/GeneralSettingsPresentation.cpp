/*
 * Holds the fixed choices and labels of the General settings section. The language list and the
 * overlay rows are static tables built once. overlayLabel looks up a row by the enum value, and
 * the island detail text depends on whether the screen has a hardware notch.
 */
#include "ui/settings/GeneralSettingsPresentation.h"

#include "input/HotkeyKeys.h"

namespace nolvea::GeneralSettingsPresentation {

// Built on the first call and returned by reference. Each row pairs a locale code with the
// language's own name for itself.
const std::vector<Language>& languages() {
    static const std::vector<Language> table{
        {QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("pt-PT"), QStringLiteral("Português (Portugal)")},
        {QStringLiteral("en-US"), QStringLiteral("English (US)")},
        {QStringLiteral("es-ES"), QStringLiteral("Español")},
        {QStringLiteral("fr-FR"), QStringLiteral("Français")},
        {QStringLiteral("de-DE"), QStringLiteral("Deutsch")},
        {QStringLiteral("it-IT"), QStringLiteral("Italiano")},
    };
    return table;
}

QString hotkeyLabel(HotkeyChoice choice) {
    // The label comes entirely from HotkeyKeys, so the settings show the shortcut written the same
    // way as elsewhere.
    return HotkeyKeys::full(choice);
}

const std::vector<OverlayChoice>& overlayChoices() {
    static const std::vector<OverlayChoice> rows{
        {.style = OverlayStyle::notch, .label = QStringLiteral("Ilha")},
        {.style = OverlayStyle::pill, .label = QStringLiteral("Pílula inferior")},
    };
    return rows;
}

QString overlayLabel(OverlayStyle style) {
    // The rows stand in the enumeration's order, which the table test holds them to.
    return overlayChoices().at(std::size_t(style)).label;
}

// Only the wording differs: one text for a screen with a hardware notch, the other for a screen
// without one.
QString notchDetail(bool hasHardwareNotch) {
    return hasHardwareNotch ? QStringLiteral("A ilha fica no topo da tela")
                            : QStringLiteral("A ilha aparece no topo da tela");
}

} // namespace nolvea::GeneralSettingsPresentation

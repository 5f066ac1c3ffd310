/*
 * Maps stage and voice mode to the tray label. Idle, success and notice give the
 * default-constructed label; the other stages give a symbol, and only listening and processing set
 * the effect running. layerOpacities gives every layer kDimmedLayer except the one the step picks,
 * which is fully opaque.
 */
#include "ui/menubar/MenuBarIconRules.h"

namespace nolvea {

using Stage = AppState::Stage;

QString MenuBarIconRules::symbol(Stage stage, VoiceMode mode) {
    switch (stage) {
    case Stage::listening:
    case Stage::processing:
        return mode == VoiceMode::agent ? QStringLiteral("sparkles") : QStringLiteral("waveform");
    case Stage::error:
        return QStringLiteral("exclamationmark.bubble");
    case Stage::confirming:
    case Stage::answer:
        return QStringLiteral("waveform");
    case Stage::idle:
    case Stage::success:
    case Stage::notice:
        break;
    }
    return {};
}

MenuBarLabel MenuBarIconRules::label(Stage stage, VoiceMode mode) {
    if (stage == Stage::idle || stage == Stage::success || stage == Stage::notice) return {};
    return {false, symbol(stage, mode), stage == Stage::listening || stage == Stage::processing};
}

std::vector<double> MenuBarIconRules::layerOpacities(int layers, int step) {
    if (layers <= 0) return {};
    std::vector<double> out(std::size_t(layers), kDimmedLayer);
    // The double modulo keeps any step in range, negative ones included: with 3 layers, step −1
    // gives ((−1 % 3) + 3) % 3 = 2, and step 4 gives 1.
    out[std::size_t(((step % layers) + layers) % layers)] = 1;
    return out;
}

} // namespace nolvea

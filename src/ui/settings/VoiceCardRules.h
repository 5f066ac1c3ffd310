#pragma once

namespace nolvea {
class AppSettings;
class TTSServer;
} // namespace nolvea

// When the voice and conversation card warms the neural voice.
namespace nolvea::VoiceCardRules {

// Warms the chosen neural voice when the neural engine is chosen and the voice is not warm.
// Returns whether a warm-up was asked for.
bool warmIfNeeded(const AppSettings& settings, TTSServer& server);

} // namespace nolvea::VoiceCardRules

/*
 * Asks the speech server to warm the chosen neural voice, but only while the neural engine is set
 * and that voice is not already warm.
 */
#include "ui/settings/VoiceCardRules.h"

#include "core/AppSettings.h"
#include "speech/TTSServer.h"

namespace nolvea::VoiceCardRules {

bool warmIfNeeded(const AppSettings& settings, TTSServer& server) {
    if (settings.voiceEngine() != VoiceEngine::neural) return false;
    const NeuralVoice voice = settings.neuralVoice();
    if (server.warmed().contains(voice)) return false;
    server.warm(voice);
    return true;
}

} // namespace nolvea::VoiceCardRules

#pragma once

#include "core/AIConnection.h"
#include "core/FollowUpMode.h"
#include "core/NeuralVoice.h"
#include "core/VoiceEngine.h"
#include "platform/SystemVoice.h"
#include "speech/TTSServer.h"
#include "support/Required.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nolvea {

// The texts and choices of the voice and conversation card.
namespace VoiceCardPresentation {

// Everything the card says of an engine: a new engine is one more row.
struct EngineRow {
    Required<VoiceEngine> engine;
    Required<QString> label;
    Required<QString> detail;
    // Said instead while uv, which starts the engine's server, is not installed; none where
    // the engine needs no server.
    Required<std::optional<QString>> detailWithoutLauncher;
    // The title of the system voice's row beside this engine.
    Required<QString> systemVoiceTitle;
};
// Every engine once, in the order of the enumeration and of the picker.
const std::vector<EngineRow>& engineRows();
const std::vector<VoiceEngine>& engines();
const std::vector<NeuralVoice>& neuralVoices();
const std::vector<FollowUpMode>& followUpModes();

QString engineLabel(VoiceEngine engine);
// `launcherFound`: uv, which starts the neural voice's server, is installed.
QString engineDetail(VoiceEngine engine, bool launcherFound = true);
QString neuralVoiceLabel(NeuralVoice voice);
QString neuralVoiceDetail(NeuralVoice voice);
QString followUpLabel(FollowUpMode mode);

QString ttsStatusText(const TTSServer::Status& status);
AIConnection ttsConnection(const TTSServer::Status& status);

// "Voz do sistema (reserva)" beside the neural engine, "Voz" alone.
QString systemVoiceTitle(VoiceEngine engine);
// The hint under the system voice row when no better than compact voice is installed.
QString compactVoicesHint();
// The system voice picker's only item while the synthesizer is asked for its voices.
QString loadingVoicesLabel();
// The hint, when no listed voice is better than compact (an empty list included).
std::optional<QString> systemVoiceDetail(const std::vector<SystemVoice::Voice>& voices);
QString qualityLabel(SystemVoice::Quality quality);
struct VoiceItem {
    QString label;
    QString identifier; // empty: the automatic choice
    bool operator==(const VoiceItem&) const = default;
};
// The system voice picker: the automatic choice, then each voice with its quality.
std::vector<VoiceItem> systemVoiceItems(const std::vector<SystemVoice::Voice>& voices);

QString sampleSentence();
// Said beside "Ver log" when the speech server has not written its log yet.
QString noLogNote();
// What "Baixar vozes melhores…" asks the software installer for: MBROLA's recorded Brazilian
// Portuguese voices, which speech-dispatcher speaks through espeak-ng.
QStringList betterVoicePackages();
// What "Baixar vozes melhores…" does, or why it cannot, for its tooltip.
QString betterVoicesTooltip(bool installerAvailable);
// Said beside the greyed button: what the person does without an installer.
QString noInstallerNote();
constexpr double kMinimumRate = 0.8;
constexpr double kMaximumRate = 1.4;
constexpr double kRateStep = 0.05;
// The slider's position (steps from the minimum) for a rate, and back.
int rateStep(double rate);
double rateAt(int step);

} // namespace VoiceCardPresentation

} // namespace nolvea

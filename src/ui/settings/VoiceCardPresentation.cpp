/*
 * Supplies the texts, choice lists and status mappings of the voice card: the engine table, neural
 * voices, follow-up modes, the text-to-speech server's status, system voice lists and the speech
 * rate slider. Engine lookups index the static table by the enumeration's value, so its rows must
 * stay in that order. The MBROLA package names come only from betterVoicePackages and are reused
 * by the hint, the tooltip and the note. The rate functions convert between a rate and a whole
 * slider step using kMinimumRate, kMaximumRate and kRateStep.
 */
#include "ui/settings/VoiceCardPresentation.h"

#include "speech/NeuralVoiceRequest.h"

#include <cmath>

namespace nolvea::VoiceCardPresentation {

const std::vector<EngineRow>& engineRows() {
    static const std::vector<EngineRow> rows{
        {.engine = VoiceEngine::apple,
         .label = QStringLiteral("Vozes do sistema"),
         .detail = QStringLiteral("Vozes do sistema. A neural é mais natural: baixa os modelos na "
                                  "primeira vez e precisa do uv (pipx install uv)"),
         .detailWithoutLauncher = std::nullopt,
         .systemVoiceTitle = QStringLiteral("Voz")},
        {.engine = VoiceEngine::neural,
         .label = QStringLiteral("Voz neural local"),
         .detail = QStringLiteral("Kokoro, Voxtral e Qwen3 num servidor local: na primeira vez, o "
                                  "uv baixa o pacote mlx-audio[server] e os modelos"),
         .detailWithoutLauncher = QStringLiteral(
             "Kokoro, Voxtral e Qwen3 num servidor local, que precisa do uv (pipx install uv): "
             "ele não está instalado, e até lá fala a voz do sistema"),
         .systemVoiceTitle = QStringLiteral("Voz do sistema (reserva)")},
    };
    return rows;
}

namespace {

// The rows stand in the enumeration's order, which the table test holds them to.
const EngineRow& engineRow(VoiceEngine engine) {
    // at() throws std::out_of_range for an engine value past the table's two rows instead of
    // reading beyond it.
    return engineRows().at(std::size_t(engine));
}

} // namespace

const std::vector<VoiceEngine>& engines() {
    // Built once on first call from the table, so the list and order of engines cannot drift from
    // the rows.
    static const std::vector<VoiceEngine> all = [] {
        std::vector<VoiceEngine> listed;
        for (const EngineRow& row : engineRows())
            listed.push_back(row.engine);
        return listed;
    }();
    return all;
}

const std::vector<NeuralVoice>& neuralVoices() {
    static const std::vector<NeuralVoice> all{NeuralVoice::kokoroAlex, NeuralVoice::kokoroDora,
                                              NeuralVoice::voxtralMale, NeuralVoice::voxtralFemale,
                                              NeuralVoice::qwenJarvis};
    return all;
}

const std::vector<FollowUpMode>& followUpModes() {
    static const std::vector<FollowUpMode> all{FollowUpMode::never, FollowUpMode::whenAsked,
                                               FollowUpMode::always};
    return all;
}

QString engineLabel(VoiceEngine engine) {
    return engineRow(engine).label;
}

QString engineDetail(VoiceEngine engine, bool launcherFound) {
    const EngineRow& row = engineRow(engine);
    // The usual detail is returned when the launcher is found, or when the row has no alternate
    // text, as for the system voices row.
    if (!launcherFound && row.detailWithoutLauncher->has_value())
        return **row.detailWithoutLauncher;
    return row.detail;
}

QString neuralVoiceLabel(NeuralVoice voice) {
    return NeuralVoiceRequest::label(voice);
}

QString neuralVoiceDetail(NeuralVoice voice) {
    // Both Kokoro voices share one description, and so do both Voxtral voices; qwenJarvis falls
    // through to the text after the switch.
    switch (voice) {
    case NeuralVoice::kokoroAlex:
    case NeuralVoice::kokoroDora:
        return QStringLiteral("Começa a falar em ~0,5 s, sem pausas · 0,4 GB");
    case NeuralVoice::voxtralMale:
    case NeuralVoice::voxtralFemale:
        return QStringLiteral(
            "Muito natural, mas lenta neste computador: pausas entre frases · 2,5 GB");
    case NeuralVoice::qwenJarvis:
        break;
    }
    return QStringLiteral("Voz descrita (grave, calma, formal) · começa em ~1 s · 3,1 GB");
}

QString followUpLabel(FollowUpMode mode) {
    switch (mode) {
    case FollowUpMode::never:
        return QStringLiteral("Nunca");
    case FollowUpMode::whenAsked:
        return QStringLiteral("Quando ela perguntar algo");
    case FollowUpMode::always:
        break;
    }
    return QStringLiteral("Sempre");
}

QString ttsStatusText(const TTSServer::Status& status) {
    using Kind = TTSServer::Status::Kind;
    switch (status.kind()) {
    case Kind::stopped:
        return QStringLiteral("Servidor de voz parado — inicia no primeiro uso");
    case Kind::starting:
        return QStringLiteral("Iniciando o servidor de voz… (a primeira vez leva ~1 min)");
    case Kind::ready:
        return QStringLiteral("Servidor de voz pronto (porta 8766)");
    case Kind::failed:
        break;
    }
    // A failed server shows its own message as the status line.
    return status.message();
}

AIConnection ttsConnection(const TTSServer::Status& status) {
    using Kind = TTSServer::Status::Kind;
    switch (status.kind()) {
    case Kind::stopped:
        // A stopped server is unknown rather than offline, because it starts on first use, so
        // being stopped is no failure.
        return AIConnection::unknown;
    case Kind::starting:
        return AIConnection::checking;
    case Kind::ready:
        return AIConnection::online;
    case Kind::failed:
        break;
    }
    return AIConnection::offline;
}

QString systemVoiceTitle(VoiceEngine engine) {
    return engineRow(engine).systemVoiceTitle;
}

namespace {
// "mbrola-br1 a mbrola-br4"
QString packageRange() {
    const QStringList packages = betterVoicePackages();
    return packages.front() + QStringLiteral(" a ") + packages.back();
}
} // namespace

QString compactVoicesHint() {
    // %1 is filled with the first-to-last package range, so a change in betterVoicePackages
    // changes this text too.
    return QStringLiteral("Só vozes compactas instaladas — as vozes brasileiras do MBROLA "
                          "(pacotes %1) dão uma fala bem mais natural")
        .arg(packageRange());
}

QString loadingVoicesLabel() {
    return QStringLiteral("Carregando vozes…");
}

std::optional<QString> systemVoiceDetail(const std::vector<SystemVoice::Voice>& voices) {
    // The hint is returned only when every voice is compact: one enhanced or premium voice
    // suppresses it. An empty list also yields the hint, since no voice breaks the rule.
    for (const auto& v : voices)
        if (v.quality != SystemVoice::Quality::compact) return std::nullopt;
    return compactVoicesHint();
}

QString qualityLabel(SystemVoice::Quality quality) {
    switch (quality) {
    case SystemVoice::Quality::premium:
        return QStringLiteral("Premium");
    case SystemVoice::Quality::enhanced:
        return QStringLiteral("Aprimorada");
    case SystemVoice::Quality::compact:
        break;
    }
    return QStringLiteral("Compacta");
}

std::vector<VoiceItem> systemVoiceItems(const std::vector<SystemVoice::Voice>& voices) {
    // The first item has an empty identifier and stands for the automatic choice; each voice
    // follows as "name · quality" with its identifier, so index 0 is always the automatic entry.
    std::vector<VoiceItem> items{{QStringLiteral("Automática (melhor disponível)"), QString()}};
    for (const auto& v : voices)
        items.push_back({v.name + QStringLiteral(" · ") + qualityLabel(v.quality), v.identifier});
    return items;
}

QStringList betterVoicePackages() {
    return {QStringLiteral("mbrola-br1"), QStringLiteral("mbrola-br2"),
            QStringLiteral("mbrola-br3"), QStringLiteral("mbrola-br4")};
}

QString betterVoicesTooltip(bool installerAvailable) {
    return installerAvailable
               ? QStringLiteral("Pede ao instalador de programas as vozes brasileiras do MBROLA "
                                "(%1)")
                     .arg(packageRange())
               : noInstallerNote();
}

QString noInstallerNote() {
    return QStringLiteral("Nenhum instalador de programas respondeu: instale os pacotes %1 pelo "
                          "gerenciador de pacotes")
        .arg(packageRange());
}

QString sampleSentence() {
    return QStringLiteral("Oi! Você tem dois e-mails novos. O Olvandro aprovou a proposta e pediu "
                          "o contrato até amanhã. Quer que eu responda?");
}

QString noLogNote() {
    return QStringLiteral("Nenhum log ainda");
}

int rateStep(double rate) {
    const double clamped = std::clamp(rate, kMinimumRate, kMaximumRate);
    // The rate is clamped into range first; then the distance from the minimum is rounded to a
    // whole step, a value halfway between two steps going to the higher one, since lround rounds
    // halves away from zero.
    return int(std::lround((clamped - kMinimumRate) / kRateStep));
}

double rateAt(int step) {
    // The last step is derived from the maximum rate itself, so any step is clamped to 0..last.
    // The result is rounded to two decimals to drop floating-point residue from multiplying the
    // step.
    const int last = rateStep(kMaximumRate);
    return std::round((kMinimumRate + std::clamp(step, 0, last) * kRateStep) * 100) / 100;
}

} // namespace nolvea::VoiceCardPresentation

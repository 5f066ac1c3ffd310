/*
 * Decision functions for the AI setup page, kept apart from its widgets: the family tiles' data,
 * which provider a tile selects, when a first run switches to a local server it found, which model
 * to fill in, and the status and hint lines. They share no state. Each one takes the current
 * provider, the connection and the scan result as arguments, so the page can call them again
 * whenever any of these changes. From Detected, only its keys and its size are read here; the
 * model lists it maps to are not.
 */
#include "ui/onboarding/AIStepRules.h"

#include "ui/shared/AIPanePresentation.h"

#include <stdexcept>

namespace nolvea::AIStepRules {

const std::vector<FamilyRow>& families() {
    // Built on the first call and returned by reference after that; the order here is the order
    // the tiles appear in.
    static const std::vector<FamilyRow> rows{
        {.family = Family::local,
         .symbol = QStringLiteral("desktopcomputer"),
         .title = QStringLiteral("No seu computador"),
         .subtitle = QStringLiteral("Grátis e privado")},
        {.family = Family::account,
         .symbol = QStringLiteral("person.crop.circle.badge.checkmark"),
         .title = QStringLiteral("Sua assinatura"),
         .subtitle = QStringLiteral("Claude ou ChatGPT")},
        {.family = Family::cloud,
         .symbol = QStringLiteral("cloud.fill"),
         .title = QStringLiteral("Na nuvem"),
         .subtitle = QStringLiteral("Com chave de API")},
    };
    return rows;
}

const FamilyRow& row(Family family) {
    for (const FamilyRow& r : families())
        if (*r.family == family) return r;
    // Reached only when a Family value has no row in families(); this throws a logic_error instead
    // of returning a row.
    throw std::logic_error("a family without its tile");
}

std::optional<AIProvider> choose(Family family, AIProvider current, const Detected& detected) {
    // Clicking the tile of the family already in use keeps the current provider, even when a local
    // server was found.
    if (family == current.family()) return std::nullopt;
    // A non-local family takes the first provider AIProvider::inFamily lists for it; the scan
    // plays no part.
    if (family != Family::local) return AIProvider::inFamily(family).front();
    // For the local family, the first provider in inFamily order that answered the scan wins; when
    // none answered, it falls back to AIProvider::lmStudio.
    for (AIProvider p : AIProvider::inFamily(Family::local))
        if (detected.contains(p)) return p;
    return AIProvider(AIProvider::lmStudio);
}

std::optional<QString> foundBadge(const Detected& detected) {
    const auto n = detected.size();
    if (n == 0) return std::nullopt;
    // The plural "s" starts at two: one gives "1 encontrado neste computador", three gives "3
    // encontrados neste computador".
    return QString::number(n) + QStringLiteral(" encontrado") +
           (n >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" neste computador");
}

std::optional<AIProvider> automaticSwitch(bool completedOnboarding, AIConnection connection,
                                          AIProvider current, const Detected& detected) {
    // A switch happens only while onboarding is not yet completed, the connection is offline and
    // the current provider was not itself detected; in any other case the current choice stands.
    if (completedOnboarding || connection != AIConnection::offline || detected.contains(current))
        return std::nullopt;
    for (AIProvider p : AIProvider::inFamily(Family::local))
        if (detected.contains(p)) return p;
    return std::nullopt;
}

std::optional<QString> pickModel(AIProvider provider, const QString& model,
                                 const QStringList& models) {
    // A non-local provider keeps any model already set, whatever the list holds.
    if (!model.isEmpty() && !provider.isLocal()) return std::nullopt;
    // A local provider keeps its model only when the list still holds it. An empty model, or one
    // the list lacks, is replaced by the list's first entry: model "x" with models ["a", "b"]
    // gives "a".
    if (!model.isEmpty() && models.contains(model)) return std::nullopt;
    // An empty list gives nothing, so the current model stays even when the server lists no
    // models.
    if (models.isEmpty()) return std::nullopt;
    return models.first();
}

QString statusTitle(AIConnection connection, const QString& statusTitle, const QString& model,
                    const QStringList& models) {
    switch (connection) {
    case AIConnection::offline:
    case AIConnection::sleeping:
        return statusTitle;
    case AIConnection::unknown:
    case AIConnection::checking:
        return QStringLiteral("Verificando…");
    case AIConnection::online:
        // Online is refined further. With no model set, or a model that a non-empty list lacks,
        // this replaces the caller's title. An empty list cannot show that the model is missing,
        // so the plain title is kept.
        if (model.isEmpty()) return QStringLiteral("Conectado · escolha um modelo");
        if (!models.isEmpty() && !models.contains(model))
            return QStringLiteral("Conectado, mas o modelo não foi encontrado");
        return statusTitle;
    }
    // Reached only for a connection value outside the cases above.
    return statusTitle;
}

QString modelDetail(AIProvider provider, const QStringList& models) {
    if (!models.isEmpty()) {
        const auto n = models.size();
        // Singular and plural endings: 1 gives "1 disponível", 3 gives "3 disponíveis".
        return QString::number(n) + QStringLiteral(" disponíve") +
               (n == 1 ? QStringLiteral("l") : QStringLiteral("is"));
    }
    // With no list, the two local servers ask for a model to be downloaded in them; every other
    // provider asks for a typed name.
    if (provider == AIProvider::lmStudio || provider == AIProvider::ollama)
        return QStringLiteral("Baixe um modelo no ") + provider.chipName();
    return QStringLiteral("Digite o nome do modelo");
}

QString testResult(const QString& cleaned, std::optional<double> latency) {
    QString text = AIPanePresentation::quoted(cleaned);
    if (latency) text += QStringLiteral(" · ") + AIPanePresentation::latencyText(*latency);
    return text;
}

std::optional<QString> keyLinkText(AIProvider provider) {
    // A provider that needs no key gets no link; providers that need one differ only in whether
    // the wording says the key is free.
    if (!provider.needsKey()) return std::nullopt;
    return provider.freeKey() ? QStringLiteral("Criar chave grátis")
                              : QStringLiteral("Criar chave");
}

} // namespace nolvea::AIStepRules

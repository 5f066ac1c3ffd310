#pragma once

#include "core/AIConnection.h"
#include "core/AIProvider.h"
#include "support/Required.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// What the AI page decides, apart from its widgets: the families and their providers, what a
// scan found, when to switch and which model to fill in, and the lines it shows.
namespace nolvea::AIStepRules {

// Where the model runs; each provider's own row says which (`AIProvider::family`).
using Family = AIProvider::Family;

// A family's tile.
struct FamilyRow {
    Required<Family> family;
    Required<QString> symbol;
    Required<QString> title;
    Required<QString> subtitle;
};

// The tiles, in their order.
const std::vector<FamilyRow>& families();
const FamilyRow& row(Family family);

// The local servers that answered the last scan, with their models.
using Detected = std::map<AIProvider::Value, QStringList>;

// The provider a family tile selects; nothing when the family is already the chosen one's.
std::optional<AIProvider> choose(Family family, AIProvider current, const Detected& detected);
// "2 encontrados neste computador"; nothing when none answered.
std::optional<QString> foundBadge(const Detected& detected);

// After a first-run scan: the found local server to switch to, when the chosen provider is
// offline and was not itself found.
std::optional<AIProvider> automaticSwitch(bool completedOnboarding, AIConnection connection,
                                          AIProvider current, const Detected& detected);
// The model to fill in from the server's new list; nothing leaves the model as it is.
std::optional<QString> pickModel(AIProvider provider, const QString& model,
                                 const QStringList& models);

QString statusTitle(AIConnection connection, const QString& statusTitle, const QString& model,
                    const QStringList& models);
QString modelDetail(AIProvider provider, const QStringList& models);
// The line under a successful test: “text” · 1.4 s.
QString testResult(const QString& cleaned, std::optional<double> latency);
// The key link's text, or nothing for a provider without a key page.
std::optional<QString> keyLinkText(AIProvider provider);

} // namespace nolvea::AIStepRules

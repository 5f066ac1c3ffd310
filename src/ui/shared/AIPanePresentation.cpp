/*
 * Pure presentation helpers for the AI provider pane. They turn an AIProvider, addresses and model
 * lists into texts and row flags. The only state is the cached provider grouping.
 */
#include "ui/shared/AIPanePresentation.h"

#include <QUrl>

namespace nolvea::AIPanePresentation {

namespace {
// Only these two providers sign in with a subscription account instead of a key.
bool isAccount(AIProvider p) {
    return p == AIProvider::claudeAccount || p == AIProvider::chatgptAccount;
}

QString whereItRuns(const QString& address) {
    const QString host = QUrl(address.trimmed()).host();
    if (host.isEmpty()) return QStringLiteral("Roda no servidor deste endereço");
    const bool loopback = host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
                          host.startsWith(QStringLiteral("127.")) || host == QStringLiteral("::1");
    if (loopback) return QStringLiteral("Roda no seu computador");
    return QStringLiteral("Roda no servidor ") + host;
}
} // namespace

const std::vector<ProviderGroup>& providerGroups() {
    // Built once on first use, in allCases order. Local providers go to the first group, account
    // providers to the second, and all others to the API-key group.
    static const std::vector<ProviderGroup> groups = [] {
        std::vector<ProviderGroup> g{{QStringLiteral("No seu computador"), {}},
                                     {QStringLiteral("Com a sua conta"), {}},
                                     {QStringLiteral("Na nuvem, com chave de API"), {}}};
        for (AIProvider p : AIProvider::allCases())
            g[p.isLocal() ? 0 : isAccount(p) ? 1 : 2].providers.push_back(p);
        return g;
    }();
    return groups;
}

ProviderRows rows(AIProvider p, const QString& address) {
    ProviderRows l;
    // Only the custom provider's text depends on the address, falling back to its default URL when
    // the address is blank.
    l.localityDetail =
        p == AIProvider::custom
            ? whereItRuns(address.trimmed().isEmpty() ? p.defaultServerURL() : address)
        : p.isLocal()  ? QStringLiteral("Roda no seu computador, de graça")
        : isAccount(p) ? QStringLiteral("Usa a sua assinatura, sem chave de API")
                       : QStringLiteral("Roda na nuvem do provedor");
    l.account = isAccount(p);
    // The custom provider also gets a key row, marked optional in keyDetail.
    l.key = p.needsKey() || p == AIProvider::custom;
    l.keyDetail = p == AIProvider::custom
                      ? QStringLiteral("Opcional · guardada só no seu computador")
                      : QStringLiteral("Guardada só no seu computador");
    l.keyLink = !p.keyPage().isEmpty();
    // Account providers have no address row.
    l.address = !isAccount(p);
    l.addressDetail = p == AIProvider::anthropic ? QStringLiteral("API da Anthropic")
                                                 : QStringLiteral("API compatível com OpenAI");
    l.addressPlaceholder = p.defaultServerURL();
    return l;
}

std::vector<ModelEntry> modelEntries(const QStringList& models, const QString& current) {
    std::vector<ModelEntry> out;
    // With current "" the list starts with the placeholder, whose value is empty. With current "x"
    // and models {"a","b"} the result is x, a, b. With current "a" the result is just a, b.
    if (current.isEmpty())
        out.push_back({QStringLiteral("Escolha um modelo…"), QString()});
    else if (!models.contains(current))
        out.push_back({current, current});
    for (const QString& m : models)
        out.push_back({m, m});
    return out;
}

QString latencyText(double seconds) {
    // asprintf formats like C printf with one decimal, so 1.34 gives "1.3 s".
    return QString::asprintf("%.1f s", seconds);
}

QString unsavedKeyText(const FileWriteError& error) {
    return QStringLiteral("A chave não foi salva. ") + error.message();
}

QString quoted(const QString& text) {
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

std::optional<QString> dictationFooter(AIProvider provider) {
    // Only LM Studio gets the note; every other provider gets nullopt.
    if (provider != AIProvider::lmStudio) return std::nullopt;
    return QStringLiteral("O raciocínio do modelo fica desligado (reasoning_effort = none): "
                          "respostas ~10× mais rápidas.");
}

} // namespace nolvea::AIPanePresentation

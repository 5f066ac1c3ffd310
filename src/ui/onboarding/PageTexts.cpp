/*
 * Builds the Portuguese texts the onboarding pages show, each from the facts passed in and without
 * state of its own. The greeting, warning and waiting texts choose among fixed sentences by
 * checking their inputs in a set order. The credentials step returns styled runs, and the summary
 * returns the done page's tiles with whether each is fine.
 */
#include "ui/onboarding/PageTexts.h"

#include "input/HotkeyKeys.h"
#include "ui/onboarding/OnboardingFlow.h"

namespace nolvea::PageTexts {

QString finalGreeting(const QString& storedName, const QString& suggestedName) {
    // A stored name wins even when the suggested one differs; with both empty the greeting has no
    // name.
    const QString name = storedName.isEmpty() ? suggestedName : storedName;
    if (name.isEmpty()) return QStringLiteral("Olá!");
    return QStringLiteral("Olá, ") + name + QStringLiteral(".");
}

const QStringList& greetings() {
    static const QStringList words{
        "Olá", "Hello", "Hola", "Bonjour", "Ciao", "Hallo", QStringLiteral("こんにちは")};
    return words;
}

QString nameGreeting(const QString& userName) {
    // The name is trimmed first, so a name of only spaces gives the greeting without a name.
    const QString trimmed = OnboardingFlow::trimmedName(userName);
    if (trimmed.isEmpty()) return QStringLiteral("Oi! Você tem 2 e-mails novos.");
    return QStringLiteral("Oi, ") + trimmed + QStringLiteral("! Você tem 2 e-mails novos.");
}

std::optional<QString> fnWarning(HotkeyChoice hotkey, std::optional<int> fnUsage) {
    // Only the fn hotkey can clash, and an absent or zero usage means there is nothing to warn
    // about.
    if (hotkey != HotkeyChoice::fn || !fnUsage || *fnUsage == 0) return std::nullopt;
    QString action;
    // The values 1, 2 and 3 each name one action; any other non-zero value gets the generic
    // wording.
    switch (*fnUsage) {
    case 1:
        action = QStringLiteral("trocar a fonte de entrada");
        break;
    case 2:
        action = QStringLiteral("mostrar emojis e símbolos");
        break;
    case 3:
        action = QStringLiteral("iniciar o ditado da Apple");
        break;
    default:
        action = QStringLiteral("um atalho do sistema");
    }
    // The action and the final choice are wrapped in ** so the inline markdown shows them in bold.
    return QStringLiteral("A tecla 🌐 está configurada para **") + action +
           QStringLiteral("**. Em Teclado, mude “Pressionar tecla 🌐 para” para **Não fazer "
                          "nada**.");
}

QString waitingText(bool fullCalendarAccess, bool accountSettingsMissing,
                    const std::optional<AccountSettings::Opened>& opened) {
    // Checked in this order: without calendar access the other cases do not matter, and missing
    // settings win over any opened ones.
    if (!fullCalendarAccess)
        return QStringLiteral("Permita o acesso ao Calendário para a Nolvea enxergar a conta.");
    if (accountSettingsMissing)
        return QStringLiteral("Este computador não tem uma tela de contas on-line para abrir. "
                              "Adicione a conta Google no Evolution (Editar › Contas) ou instale "
                              "o gnome-control-center. Fico esperando…");
    if (opened)
        return QStringLiteral("Nas %1, vá em %2. Fico esperando…")
            .arg(opened->program, opened->steps);
    return QStringLiteral("Nas configurações do sistema, adicione a conta Google em Contas "
                          "on-line. Fico esperando…");
}

QList<MarkdownRun> credentialsStep(const std::optional<QString>& recentFileName) {
    if (!recentFileName)
        return {MarkdownRun{QStringLiteral("Importe o arquivo client_secret_….json baixado.")}};
    // The file name goes in a run of its own flagged true, so characters in it are never taken as
    // markup.
    return {MarkdownRun{QStringLiteral("Encontrei ")}, MarkdownRun{*recentFileName, true},
            MarkdownRun{QStringLiteral(" nos Downloads.")}};
}

QString credentialsButton(bool hasRecentFile) {
    return hasRecentFile ? QStringLiteral("Usar este") : QStringLiteral("Importar .json");
}

bool canImport(const QString& email) {
    // Only the presence of an @ is checked; any string containing one passes.
    return email.contains(u'@');
}

QString doneTitle(const QString& storedName) {
    // The stored name is used as given, not trimmed.
    if (storedName.isEmpty()) return QStringLiteral("Tudo pronto.");
    return QStringLiteral("Tudo pronto, ") + storedName + QStringLiteral(".");
}

std::vector<Tile> summary(const DoneFacts& f) {
    std::vector<Tile> tiles;
    tiles.push_back({QStringLiteral("Tecla"), HotkeyKeys::full(f.hotkey), true});
    const bool online = f.connection == AIConnection::online;
    tiles.push_back({QStringLiteral("IA"),
                     online ? f.provider.label() + QStringLiteral(" · ") + f.model
                            : QStringLiteral("Configure em Ajustes › IA"),
                     online});
    // The tile is fine only when all three permissions are granted; otherwise it reads as a count,
    // e.g. "2 de 3".
    tiles.push_back({QStringLiteral("Permissões"),
                     f.grantedCount == 3 ? QStringLiteral("Todas permitidas")
                                         : QString::number(f.grantedCount) +
                                               QStringLiteral(" de 3 · veja na bandeja"),
                     f.grantedCount == 3});
    Tile google{QStringLiteral("Google"), QStringLiteral("Não conectado"), false};
    // The first listed account wins over an unnamed account, which wins over a workspace server;
    // with none the tile stays not connected.
    if (!f.googleAccounts.isEmpty())
        google = {google.title, f.googleAccounts.first(), true};
    else if (f.unnamedAccount)
        google = {google.title, QStringLiteral("Conectado"), true};
    else if (f.workspaceServer)
        google = {google.title, QStringLiteral("Drive e Docs"), true};
    tiles.push_back(google);
    return tiles;
}

QString tryItDetail(HotkeyChoice hotkey) {
    return QStringLiteral("Em qualquer app, segure ") + HotkeyKeys::cap(hotkey) +
           QStringLiteral(" + Ctrl e pergunte: “que dia é hoje?”");
}

} // namespace nolvea::PageTexts

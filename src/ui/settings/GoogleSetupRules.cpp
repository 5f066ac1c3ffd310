/*
 * Pure rules behind the Google setup card, with no widgets involved. They hold the service table
 * with each service's token cost and optional note, and the default selection. They format token
 * counts, check the form's requirements in a fixed order and put selected ids in table order. They
 * also rebuild the form from a saved server entry's environment and its --tools arguments.
 */
#include "ui/settings/GoogleSetupRules.h"

namespace nolvea::GoogleSetupRules {

const std::vector<Service>& services() {
    // Built once on first use. The ids are what m_selected holds and what follows --tools in a
    // saved entry, and the order is that of the grid and of the saved ids.
    static const std::vector<Service> table{
        {QStringLiteral("drive"), QStringLiteral("Drive"), QStringLiteral("externaldrive.fill"),
         3500, std::nullopt},
        {QStringLiteral("docs"), QStringLiteral("Docs"), QStringLiteral("doc.text.fill"), 2000,
         std::nullopt},
        {QStringLiteral("sheets"), QStringLiteral("Planilhas"), QStringLiteral("tablecells.fill"),
         1400, std::nullopt},
        {QStringLiteral("tasks"), QStringLiteral("Tarefas"), QStringLiteral("checklist"), 1300,
         std::nullopt},
        {QStringLiteral("gmail"), QStringLiteral("Gmail"), QStringLiteral("envelope.fill"), 2000,
         // Mail leaves through the msmtp accounts and is read from the Maildir folder that a
         // mail sync fills: the account is set up in those, not in a folder.
         QStringLiteral("Já funciona se o Gmail estiver no msmtp (envio) e for baixado para "
                        "~/Maildir (leitura)")},
        {QStringLiteral("calendar"), QStringLiteral("Agenda"), QStringLiteral("calendar"), 2800,
         QStringLiteral("Já funciona pelos calendários locais se a conta estiver neles")},
        {QStringLiteral("contacts"), QStringLiteral("Contatos"), QStringLiteral("person.2.fill"),
         2800, QStringLiteral("Já funciona pelos contatos locais")},
    };
    return table;
}

QSet<QString> defaultSelection() {
    return {QStringLiteral("drive"), QStringLiteral("docs"), QStringLiteral("sheets")};
}

QString clientIDSuffix() {
    return QStringLiteral(".apps.googleusercontent.com");
}

// Ids that are not in the table add nothing; for example {"drive", "gmail"} gives 3500 + 2000 =
// 5500.
int totalTokens(const QSet<QString>& selected) {
    int total = 0;
    for (const Service& s : services())
        if (selected.contains(s.id)) total += s.tokens;
    return total;
}

// Truncates to hundreds with a comma as the decimal mark: 6900 gives "6,9", 6950 also gives "6,9",
// and 7050 gives "7,0".
QString estimate(int tokens) {
    return QStringLiteral("≈ %1,%2 mil tokens a mais no prompt do agente")
        .arg(tokens / 1000)
        .arg((tokens % 1000) / 100);
}

QString badge(int tokens) {
    // Rounds down by integer division: 3500 shows as "3500 tk" and 1450 as "1400 tk".
    return QString::number(tokens / 100 * 100) + QStringLiteral(" tk");
}

// Returns only the first unmet check, in this order: email, client id, secret, services. The email
// needs only an '@' after trimming, and the secret needs at least 10 characters after trimming, so
// "abc" yields "Cole a chave secreta do cliente".
std::optional<QString> missing(const Form& form) {
    if (!form.email.trimmed().contains(u'@')) return QStringLiteral("Preencha sua conta Google");
    if (!form.clientID.trimmed().endsWith(clientIDSuffix()))
        return QStringLiteral("O ID do cliente termina em ") + clientIDSuffix();
    if (form.clientSecret.trimmed().size() < 10)
        return QStringLiteral("Cole a chave secreta do cliente");
    if (form.selected.isEmpty()) return QStringLiteral("Escolha ao menos um serviço");
    return std::nullopt;
}

// Walks the table rather than the set, so the result follows table order whatever the set's order
// is, and ids that are not in the table are dropped.
QStringList selectedIDs(const QSet<QString>& selected) {
    QStringList ids;
    for (const Service& s : services())
        if (selected.contains(s.id)) ids << s.id;
    return ids;
}

Form loaded(const MCPServerConfig& entry, const QSet<QString>& current) {
    Form form;
    // Without an env map, all three fields come back empty.
    const QMap<QString, QString> env = entry.env.value_or(QMap<QString, QString>());
    form.clientID = env.value(QStringLiteral("GOOGLE_OAUTH_CLIENT_ID"));
    form.clientSecret = env.value(QStringLiteral("GOOGLE_OAUTH_CLIENT_SECRET"));
    form.email = env.value(QStringLiteral("USER_GOOGLE_EMAIL"));
    form.selected = current;
    if (!entry.args) return form;
    const QStringList& args = *entry.args;
    const qsizetype at = args.indexOf(QStringLiteral("--tools"));
    if (at < 0) return form;
    // Once --tools is present, the selection is exactly the arguments after it, up to the next
    // argument starting with "--" or the end. So ["--tools", "drive", "gmail", "--x"] gives
    // {drive, gmail}, and a trailing --tools gives an empty set. Ids are taken as written, even
    // ones that are not in the table.
    form.selected.clear();
    for (qsizetype i = at + 1; i < args.size() && !args[i].startsWith(QStringLiteral("--")); ++i)
        form.selected.insert(args[i]);
    return form;
}

} // namespace nolvea::GoogleSetupRules

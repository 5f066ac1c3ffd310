/*
 * Defines a contact search tool and a phone text tool. The search gets the person's address book
 * from PersonalData, refusing when it is unavailable, and reports matches with phones and e-mails.
 * It names address books that did not answer, so their silence is never told as nobody found. The
 * text tool accepts only a recipient shaped like a phone number, checked both before the
 * confirmation card and again when it runs. It sends through the PhoneMessages service Platform
 * finds, failing when there is none.
 */
#include "agent/tools/ContactTools.h"

#include "agent/PersonalData.h"
#include "agent/ToolArguments.h"
#include "agent/ToolError.h"
#include "agent/tools/ToolKit.h"
#include "platform/PersonalDataError.h"
#include "platform/PhoneMessages.h"
#include "platform/Platform.h"
#include "support/json/Schema.h"

#include <QRegularExpression>

namespace nolvea::ContactTools {

using namespace ToolKit;
using Kind = AgentTool::Kind;

namespace {

const QString kGroup = QStringLiteral("Pessoas e mensagens");

// An empty list shows a dash, so a contact without phones reads "telefones: —".
QString listed(const QStringList& items) {
    return items.isEmpty() ? QStringLiteral("—") : items.join(QStringLiteral(", "));
}

QCoro::Task<QString> lookUp(JSONValue args) {
    // The name is read before the access check, so a call without a name fails on the argument
    // before any access question.
    const QString name = requiredArgument(args, QStringLiteral("name"));
    auto choosing = PersonalData::addressBook();
    const std::shared_ptr<AddressBook> book = co_await std::move(choosing);
    auto answering = book->isAvailable();
    if (!co_await std::move(answering))
        throw ToolError::denied(QStringLiteral("Sem acesso aos Contatos."));
    AddressBook::Matches found;
    try {
        // At most kContactLimit matches come back, and total carries how many matched in all.
        found = co_await book->matching(name, kContactLimit);
    } catch (const PersonalDataError& e) {
        // A silent store gets a fixed message; any other store error passes its own message
        // through.
        if (e.kind() == PersonalDataError::Kind::storeSilent)
            throw ToolError::failed(QStringLiteral("Não foi possível ler os contatos: o serviço de "
                                                   "contatos do sistema não respondeu."));
        throw ToolError::failed(e.message());
    }
    // An address book that did not answer is named: its silence is not told as nobody.
    const QString silent = found.unread.join(QStringLiteral(", "));
    // Some address book went unread and none was read, so failing beats answering that nobody
    // matched.
    if (!silent.isEmpty() && found.consulted.isEmpty())
        throw ToolError::failed(
            QStringLiteral("Não foi possível ler os contatos: sem resposta de %1.").arg(silent));
    // With no match, a plain not-found is given when every book answered; otherwise the answer
    // names the books read, the silent ones, and says the person may be in those.
    if (found.first.empty()) {
        const QString none = QStringLiteral("Nenhum contato encontrado para \"%1\"").arg(name);
        if (silent.isEmpty()) co_return none + u'.';
        co_return none + QStringLiteral(" nos catálogos lidos (%1). Não foi possível ler: sem "
                                        "resposta de %2; a pessoa pode estar lá.")
                             .arg(found.consulted.join(QStringLiteral(", ")), silent);
    }
    QStringList lines;
    // Each line holds the given and family names joined by one space, then the phones and the
    // e-mails.
    for (const auto& c : found.first)
        lines.append(QStringLiteral("- ") + c.givenName + u' ' + c.familyName +
                     QStringLiteral(" | telefones: ") + listed(c.phones) +
                     QStringLiteral(" | e-mails: ") + listed(c.emails));
    // A cut list says so, lest the model take the first for everyone of that name.
    if (found.total > int(found.first.size()))
        lines.append(
            QStringLiteral("(%1 contatos com esse nome; só os primeiros %2 estão listados.)")
                .arg(found.total)
                .arg(found.first.size()));
    // Even with matches, silent books get a closing warning, since more people of that name may be
    // in them.
    if (!silent.isEmpty())
        lines.append(QStringLiteral("(Não foi possível ler: sem resposta de %1; pode haver outros "
                                    "contatos com esse nome.)")
                         .arg(silent));
    co_return lines.join(u'\n');
}

// Digits with the usual marks between them ("+55 (11) 99999-8888"), three digits at least.
bool isPhoneNumber(const QString& to) {
    // The whole text must be an optional leading + followed only by digits, spaces, parentheses,
    // dots and hyphens.
    static const QRegularExpression form(QStringLiteral(R"(^\+?[0-9 ().\-]+$)"));
    // The digit count must then reach three: "+55 (11) 99999-8888" passes, while "()-" and "12"
    // fail.
    return form.match(to).hasMatch() && to.count(QRegularExpression(QStringLiteral("[0-9]"))) >= 3;
}

// The program that hands texts to the phone, as the card names it.
QString messagingApp() {
    // The card names the found PhoneMessages service's app, or Mensagens when none is found.
    if (auto phone = Platform::find<PhoneMessages>()) return phone->appName();
    return QStringLiteral("Mensagens");
}

ActionPreview messageCard(const JSONValue& args) {
    const QString to = text(args, QStringLiteral("to"));
    // The card title uses display_name when given, else the raw number, and its one detail line is
    // the number.
    ActionPreview p = preview(QStringLiteral("message.fill"),
                              QStringLiteral("Enviar mensagem para ") +
                                  args.optional(QStringLiteral("display_name")).value_or(to),
                              {to});
    // The app name is looked up anew each time a card is built.
    p.appName = messagingApp();
    return p;
}

// A text goes only to a phone number: anything else is refused before the card.
void checkRecipient(const JSONValue& args) {
    // Runs as the tool's check before the card, and again from sendText.
    const QString to = requiredArgument(args, QStringLiteral("to"));
    if (!isPhoneNumber(to))
        throw ToolError::invalid(
            QStringLiteral("SMS só vai para um número de telefone, não para \"%1\".").arg(to));
}

QCoro::Task<QString> sendText(JSONValue args) {
    // The check repeats here, so the run itself never sends to a text that is not a phone number.
    checkRecipient(args);
    const QString to = requiredArgument(args, QStringLiteral("to"));
    const QString message = requiredArgument(args, QStringLiteral("text"));
    // With no phone service found, the failure reuses the no-message-service wording of
    // PersonalDataError.
    auto phone = Platform::find<PhoneMessages>();
    if (!phone)
        throw ToolError::failed(
            PersonalDataError(PersonalDataError::Kind::noMessageService).message());
    try {
        // Any store error while sending becomes a failure carrying its own message.
        co_await phone->send(to, message);
    } catch (const PersonalDataError& e) {
        throw ToolError::failed(e.message());
    }
    co_return QStringLiteral("Mensagem enviada");
}

} // namespace

// A read tool, built once as a static like the others, whose card shows the name being searched.
const AgentTool& findContact() {
    static const AgentTool tool{
        .name = "find_contact",
        .description =
            "Procura um contato pelo nome e devolve telefones e e-mails. Use antes de mandar SMS "
            "para alguém citado pelo nome. Não use para e-mail: send_email já procura o "
            "endereço sozinho.",
        .parameters = Schema::object(
            {{"name", Schema::string("Nome (ou parte do nome) da pessoa")}}, {"name"}),
        .kind = Kind::read,
        .symbol = "person.crop.circle",
        .progress = "Procurando contato…",
        .group = kGroup,
        .preview =
            [](const JSONValue& args) {
                return preview("person.crop.circle", "Buscar contato", {text(args, "name")});
            },
        .run = lookUp,
    };
    return tool;
}

// An action tool that runs checkRecipient as its check before the card, with text as its
// editableKey.
const AgentTool& sendMessage() {
    static const AgentTool tool{
        .name = "send_imessage",
        .description =
            "Envia um SMS pelo celular da pessoa, pareado com o KDE Connect. O destinatário deve "
            "ser um telefone (use find_contact antes se tiver só o nome).",
        .parameters = Schema::object(
            {{"to", Schema::string("Telefone (com DDI, ex.: +5511999998888)")},
             {"text", Schema::string("Mensagem")},
             {"display_name", Schema::string("Nome da pessoa, para mostrar na confirmação")}},
            {"to", "text"}),
        .kind = Kind::action,
        .symbol = "message.fill",
        .progress = "Enviando mensagem…",
        .group = kGroup,
        .editableKey = "text",
        .preview = messageCard,
        .check = checkRecipient,
        .run = sendText,
    };
    return tool;
}

} // namespace nolvea::ContactTools

/*
 * Defines two agent tools, send_email and list_recent_emails, each built once as a function-local
 * static AgentTool that pairs a preview callback for the confirmation card with a run coroutine
 * that does the work. Sending parses an EmailDraft from the arguments and resolves the names in
 * "to" and "cc" through ContactsLookup. It then either opens the draft in the mail app (open_only)
 * or hands it to MailBackend::send. A draft that cannot be sent raises a ToolError that names
 * every recipient without a valid address. Listing turns MailBackend::recent results into one line
 * per message plus an indented snippet.
 */
#include "agent/tools/EmailTools.h"

#include "agent/ContactsLookup.h"
#include "agent/MailBackend.h"
#include "agent/ToolError.h"
#include "agent/tools/ToolKit.h"
#include "core/EmailDraft.h"
#include "support/json/Schema.h"

namespace nolvea::EmailTools {

using namespace ToolKit;
using Kind = AgentTool::Kind;

namespace {

const QString kGroup = QStringLiteral("Pessoas e mensagens");

// Uses the first space-separated word of each recipient's name, or the address when the name is
// empty, so "Ana Souza" plus a nameless recipient gives "Ana, " followed by that address.
QString firstNames(const std::vector<EmailRecipient>& recipients) {
    QStringList labels;
    for (const auto& r : recipients)
        labels.append(r.name.isEmpty() ? r.address : r.name.split(u' ').first());
    return labels.join(QStringLiteral(", "));
}

// The title depends only on whether the draft carries a reply-to id, and the subject is the single
// detail line. The whole draft goes into p.email so the card carries every field.
ActionPreview draftCard(const JSONValue& args) {
    const EmailDraft draft = EmailDraft::fromArgs(args);
    ActionPreview p = preview(QStringLiteral("envelope.fill"),
                              draft.replyToID ? QStringLiteral("Responder e-mail")
                                              : QStringLiteral("Novo e-mail"),
                              {draft.subject});
    p.appName = QStringLiteral("E-mail");
    p.email = draft;
    p.alternateLabel = QStringLiteral("Abrir no app de e-mail");
    return p;
}

QCoro::Task<QString> send(JSONValue args) {
    EmailDraft draft = EmailDraft::fromArgs(args);
    // Resolution happens before open_only is checked, so a draft that is only opened also has its
    // names turned into addresses where the contacts allow. Copy recipients get the same
    // treatment.
    draft.to = co_await ContactsLookup::resolve(draft.to);
    draft.cc = co_await ContactsLookup::resolve(draft.cc);
    if (isTrue(args, QStringLiteral("open_only"))) {
        co_await MailBackend::open(draft);
        co_return QStringLiteral("Rascunho aberto no app de e-mail");
    }
    // When "to" is empty, the failure is reported as a missing argument. Otherwise it is blamed on
    // the individual recipients found invalid below.
    if (!draft.canSend()) {
        if (draft.to.empty()) throw ToolError::missing(QStringLiteral("to"));
        // Every recipient without an address is named, copy recipients too.
        QStringList labels;
        QString unread; // an address book that did not answer is not "nobody found"
        for (const auto* list : {&draft.to, &draft.cc})
            for (const auto& r : *list)
                if (!r.isValid()) {
                    labels.append(r.name.isEmpty() ? r.address : r.name);
                    // Only the first unsearched reason is kept, looking at "to" before "cc", so
                    // the message cites a single contacts failure.
                    if (unread.isEmpty()) unread = r.unsearched;
                }
        QString text =
            QStringLiteral("Sem e-mail válido para: ") + labels.join(QStringLiteral(", "));
        if (!unread.isEmpty())
            text += QStringLiteral(". Não foi possível ler os contatos: %1.").arg(unread);
        throw ToolError::invalid(text);
    }
    const auto delivery = co_await MailBackend::send(draft);
    // openedForSending means no local sender was used. The reply tells the model that the draft
    // still has to be sent from the mail app, so it does not report a delivery.
    if (delivery == MailBackend::Delivery::openedForSending)
        co_return QStringLiteral("Não há msmtp nem sendmail neste computador: o e-mail para %1 "
                                 "foi aberto no app de e-mail para ser enviado de lá.")
            .arg(firstNames(draft.to));
    co_return QStringLiteral("E-mail enviado para ") + firstNames(draft.to);
}

// The query is optional. An empty result yields a fixed sentence rather than an empty string, so
// the model always gets readable text.
QCoro::Task<QString> listRecent(JSONValue args) {
    const auto messages =
        co_await MailBackend::recent(args.optional(QStringLiteral("query")), kRecentLimit);
    if (messages.isEmpty()) co_return QStringLiteral("Nenhum e-mail encontrado.");
    QStringList entries;
    for (const auto& m : messages)
        entries.append(QStringLiteral("- id ") + m.id + QStringLiteral(" | de: ") + m.sender +
                       QStringLiteral(" | assunto: ") + m.subject + QStringLiteral(" | ") + m.date +
                       QStringLiteral("\n  ") + m.snippet);
    co_return entries.join(u'\n');
}

} // namespace

const AgentTool& sendEmail() {
    // Built on first call and returned by reference, so every caller shares one AgentTool.
    // alwaysConfirm makes each send wait for the person's confirmation.
    static const AgentTool tool{
        .name = "send_email",
        .description =
            "Envia um e-mail pelo msmtp (ou sendmail) deste computador ou, sem eles, abre o "
            "rascunho no app de e-mail. Antes de enviar, a pessoa vê o e-mail completo num "
            "cartão, pode editar e confirma. Em \"to\" pode ir nome (o app procura nos contatos) "
            "ou endereço.",
        .parameters = Schema::object(
            {{"to", stringArray("Destinatários: nomes (\"Nadiro\") ou e-mails")},
             {"cc", stringArray("Cópia (opcional)")},
             {"subject", Schema::string("Assunto")},
             {"body", Schema::string("Corpo completo do e-mail, com saudação e despedida")},
             {"reply_to_id", Schema::string("id de um e-mail recebido (de list_recent_emails), "
                                            "se for uma resposta")}},
            {"to", "subject", "body"}),
        .kind = Kind::action,
        .symbol = "envelope.fill",
        .progress = "Enviando e-mail…",
        .group = kGroup,
        .alwaysConfirm = true,
        .preview = draftCard,
        .run = send,
    };
    return tool;
}

const AgentTool& listRecentEmails() {
    static const AgentTool tool{
        .name = "list_recent_emails",
        .description =
            "Lista e-mails recentes da caixa de entrada em ~/Maildir (id, remetente, assunto, "
            "data, trecho). Use para ler, resumir ou responder e-mails.",
        .parameters = Schema::object(
            {{"query", Schema::string("Filtra por remetente ou assunto (opcional)")}}),
        .kind = Kind::read,
        .symbol = "tray.full.fill",
        .progress = "Lendo e-mails…",
        .group = kGroup,
        .preview =
            [](const JSONValue& args) {
                // The card's only detail is the query argument, which may be absent.
                return preview("tray.full.fill", "Ler e-mails", {text(args, "query")});
            },
        .run = listRecent,
    };
    return tool;
}

} // namespace nolvea::EmailTools

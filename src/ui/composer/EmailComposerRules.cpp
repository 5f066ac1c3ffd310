/*
 * Pure functions that turn a draft, the last request and the account list into what the composer
 * card shows, and that build the next recipient lists after an entry, an edit, a removal or a
 * contact look-up. Each takes values and returns new ones without touching widgets or shared
 * state. The warning returns nothing only when "Para" has someone and every recipient in both
 * lists is valid.
 */
#include "ui/composer/EmailComposerRules.h"

#include <QRegularExpression>

namespace nolvea {

QString EmailComposerRules::title(const EmailDraft& draft) {
    return draft.replyToID ? QStringLiteral("Responder e-mail") : QStringLiteral("Novo e-mail");
}

std::optional<QString> EmailComposerRules::requestLine(const QString& lastRequest) {
    if (lastRequest.isEmpty()) return std::nullopt;
    return QStringLiteral("“") + lastRequest + QStringLiteral("”");
}

std::optional<QString> EmailComposerRules::warning(const EmailDraft& draft) {
    // An empty "Para" outranks every other problem; after it, the first invalid recipient names
    // the warning, "Para" before "Cc".
    if (draft.to.empty()) return QStringLiteral("Sem destinatário");
    for (const auto* list : {&draft.to, &draft.cc})
        for (const EmailRecipient& r : *list)
            if (!r.isValid())
                // Said first, where a narrow card cuts the line last.
                return (r.unsearched.isEmpty() ? QStringLiteral("Falta o e-mail de ")
                                               : QStringLiteral("Contatos não lidos — falta o "
                                                                "e-mail de ")) +
                       (r.name.isEmpty() ? r.address : r.name);
    return std::nullopt;
}

EmailComposerRules::Sender EmailComposerRules::sender(const QStringList& accounts) {
    Sender s;
    // One account shows as plain text, and none shows the system default. Two or more get a picker
    // whose first value is "" for the default, so three accounts make four options.
    if (accounts.size() >= 2) {
        s.picker = true;
        s.options = QStringList{QString()} + accounts;
    } else {
        s.text = accounts.isEmpty() ? QStringLiteral("Conta padrão do sistema") : accounts.first();
    }
    return s;
}

QString EmailComposerRules::senderOptionTitle(const QString& value) {
    return value.isEmpty() ? QStringLiteral("Conta padrão") : value;
}

std::optional<EmailRecipient> EmailComposerRules::entered(const QString& typed) {
    // Spaces and tabs only: a line break is no blank the field can hold anyway.
    qsizetype b = 0, e = typed.size();
    auto blank = [&](qsizetype i) { return typed[i] == u' ' || typed[i] == u'\t'; };
    while (b < e && blank(b))
        ++b;
    while (e > b && blank(e - 1))
        --e;
    // Text of only spaces and tabs, such as "  \t ", trims to b == e and adds no one.
    if (b == e) return std::nullopt;
    EmailRecipient r = EmailRecipient::parse(typed.mid(b, e - b));
    // Text that parses to neither a name nor an address counts as blank too.
    if (r.name.isEmpty() && r.address.isEmpty()) return std::nullopt;
    return r;
}

std::optional<EmailDraft> EmailComposerRules::withLookup(const EmailDraft& current,
                                                         const EmailRecipient& asked,
                                                         const EmailRecipient& found) {
    for (std::size_t i = 0; i < current.to.size(); ++i) {
        const EmailRecipient& now = current.to[i];
        // Matched by id rather than position, since recipients may have been added or removed
        // while the look-up ran.
        if (now.id != asked.id) continue;
        // What the person typed since the look-up began stands.
        if (now.address != asked.address || now.isValid()) return std::nullopt;
        EmailDraft next = current;
        next.to[i] = found;
        // The found recipient keeps the asked one's id, so later edits and removals still reach
        // it.
        next.to[i].id = asked.id;
        return next;
    }
    return std::nullopt;
}

std::vector<EmailRecipient> EmailComposerRules::removing(std::vector<EmailRecipient> list,
                                                         const QUuid& id) {
    // Every entry with that id goes; an id not in the list leaves it unchanged.
    std::erase_if(list, [&](const EmailRecipient& r) { return r.id == id; });
    return list;
}

std::vector<EmailRecipient> EmailComposerRules::withAddress(std::vector<EmailRecipient> list,
                                                            const QUuid& id,
                                                            const QString& address) {
    for (EmailRecipient& r : list)
        if (r.id == id) r.address = address;
    return list;
}

QString EmailComposerRules::initials(const EmailRecipient& r) {
    // A name equal to the address adds nothing, so the address is used. Two words at most count:
    // "ana maria souza" gives "AM".
    const QString base = !r.name.isEmpty() && r.name != r.address ? r.name : r.address;
    QString out;
    for (const QString& piece : base.split(u' ', Qt::SkipEmptyParts).mid(0, 2))
        out += piece.front();
    return out.toUpper();
}

EmailComposerRules::AddressPart EmailComposerRules::addressPart(const EmailRecipient& r) {
    if (!r.isValid()) return AddressPart::entry;
    // Only a valid recipient with two or more alternatives offers a choice; with fewer its address
    // is plain text.
    return r.alternatives.size() >= 2 ? AddressPart::choice : AddressPart::text;
}

QString EmailComposerRules::reflowed(const QString& text) {
    static const QRegularExpression ownLine(QStringLiteral(R"(^(?:[-*•>]|\d+[.)])\s)"));
    QStringList paragraphs;
    QString current;
    for (QString line :
         QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
        line = line.trimmed();
        // A blank line ends the paragraph without being kept, so "a\nb\n\nc" gives "a b\nc". A
        // list or quoted line starts a new paragraph, and the plain lines after it join that one.
        if (line.isEmpty() || ownLine.match(line).hasMatch()) {
            if (!current.isEmpty()) paragraphs << current;
            current = line;
            continue;
        }
        current = current.isEmpty() ? line : current + u' ' + line;
    }
    if (!current.isEmpty()) paragraphs << current;
    return paragraphs.join(u'\n');
}

bool EmailComposerRules::showsCcRow(bool asked, const EmailDraft& draft) {
    return asked || !draft.cc.empty();
}

} // namespace nolvea

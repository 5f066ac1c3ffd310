/*
 * Turns the app's state into what the email composer shows, in two steps. EmailComposerInputs::of
 * takes a snapshot of the draft, the last request, the mail accounts and whether Cc was asked for.
 * EmailComposerPresentation::of then derives the title, sender picker, rows, placeholders, warning
 * and send state, mostly through EmailComposerRules. chip builds one recipient's capsule,
 * including its accessible names.
 */
#include "ui/composer/EmailComposerPresentation.h"

#include "core/AppState.h"

namespace nolvea {

using Part = EmailComposerRules::AddressPart;

EmailComposerInputs EmailComposerInputs::of(const AppState& state, bool askedForCc) {
    return {.draft = state.emailDraft(),
            .lastRequest = state.lastRequest(),
            .mailAccounts = state.mailAccounts(),
            .askedForCc = askedForCc};
}

EmailComposerPresentation EmailComposerPresentation::of(const EmailComposerInputs& in) {
    const EmailDraft& d = in.draft;
    EmailComposerPresentation p;
    p.title = EmailComposerRules::title(d);
    p.request = EmailComposerRules::requestLine(in.lastRequest);
    p.original = d.original;

    const EmailComposerRules::Sender sender = EmailComposerRules::sender(in.mailAccounts);
    p.sender.picker = sender.picker;
    for (const QString& value : sender.options)
        p.sender.options.append({value, EmailComposerRules::senderOptionTitle(value)});
    // A sender not among the options gives indexOf −1, so the picker falls back to the first
    // option.
    p.sender.current = std::max(0, int(sender.options.indexOf(d.from)));
    p.sender.text = sender.text;

    p.to = d.to;
    // A placeholder shows only while its row holds no recipients.
    p.toPlaceholder = d.to.empty() ? QStringLiteral("nome ou e-mail") : QString();
    p.showsCcRow = EmailComposerRules::showsCcRow(in.askedForCc, d);
    // The Cc button and the Cc row are never shown together.
    p.showsCcButton = !p.showsCcRow;
    p.cc = d.cc;
    p.ccPlaceholder = d.cc.empty() ? QStringLiteral("e-mail") : QString();
    p.subject = d.subject;
    p.body = d.body;
    p.warning = EmailComposerRules::warning(d);
    p.canSend = d.canSend();
    return p;
}

EmailComposerPresentation::Chip EmailComposerPresentation::chip(const EmailRecipient& r,
                                                                bool editing) {
    Chip c;
    const QString label = r.name.isEmpty() ? r.address : r.name;
    // The label is the name, or the address when there is no name. When both are empty, it falls
    // back to a fixed word.
    c.accessibleName = label.isEmpty() ? QStringLiteral("Destinatário") : label;
    c.initials = EmailComposerRules::initials(r);
    if (c.initials.isEmpty()) c.initials = QStringLiteral("@");
    c.initialsName = QStringLiteral("Iniciais ") + c.initials;
    c.name = r.name;
    // Being typed, an address shows as text once it is complete; no choice opens meanwhile.
    c.address = !editing      ? EmailComposerRules::addressPart(r)
                : r.isValid() ? Part::text
                              : Part::entry;
    // Only an address with a choice gets the ▾ mark, and only that case carries the alternatives.
    c.addressText = c.address == Part::choice ? r.address + QStringLiteral(" ▾") : r.address;
    if (c.address == Part::choice) {
        c.addressName = QStringLiteral("Escolher e-mail de ") + label;
        c.choices = r.alternatives;
    } else {
        c.addressName = QStringLiteral("Editar e-mail de ") + label;
    }
    c.fieldName = QStringLiteral("E-mail de ") + label;
    c.removeName = QStringLiteral("Remover ") + label;
    // An invalid address marks the chip incomplete, whether or not it is being edited.
    c.incomplete = !r.isValid();
    return c;
}

} // namespace nolvea

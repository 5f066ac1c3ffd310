#pragma once

#include "core/EmailDraft.h"
#include "core/EmailRecipient.h"
#include "core/EmailSummary.h"
#include "ui/composer/EmailComposerRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nolvea {

class AppState;

// What of the live state the composer card shows: the draft under confirmation, the request
// it answers, the sending accounts, and whether the person asked for the Cc row.
struct EmailComposerInputs {
    EmailDraft draft{};
    QString lastRequest{};
    QStringList mailAccounts{};
    bool askedForCc = false; // the card's own: it lives only as long as the card

    static EmailComposerInputs of(const AppState& state, bool askedForCc);
};

// The composer card as the inputs make it: the header's words, the quoted message, the "De"
// row, the recipient rows, subject and body, and the footer's warning beside "Enviar".
struct EmailComposerPresentation {
    struct SenderRow {
        struct Option {
            QString value{}; // "" is the default account
            QString title{};

            bool operator==(const Option&) const = default;
        };
        bool picker = false;     // a choice among the accounts; else `text` alone
        QList<Option> options{}; // the picker's, the default account first
        int current = 0;         // the draft's account among them; the default when not offered
        QString text{};

        bool operator==(const SenderRow&) const = default;
    };

    // One recipient as its chip shows it.
    struct Chip {
        QString accessibleName{};
        QString initials{}; // "@" when the recipient gives none
        QString initialsName{};
        QString name{}; // shown only when there is one
        EmailComposerRules::AddressPart address = EmailComposerRules::AddressPart::entry;
        QString addressText{}; // the address, marked when it opens a choice
        QString addressName{}; // what a screen reader says of the address as text or choice
        QStringList choices{}; // the addresses the choice offers
        QString fieldName{};
        QString removeName{};
        bool incomplete = false; // edged in the warning colour

        bool operator==(const Chip&) const = default;
    };

    QString title{};
    std::optional<QString> request{}; // the person's words under the title
    std::optional<EmailSummary> original{};
    SenderRow sender{};
    std::vector<EmailRecipient> to{};
    QString toPlaceholder{};
    bool showsCcButton = false;
    bool showsCcRow = false;
    std::vector<EmailRecipient> cc{};
    QString ccPlaceholder{};
    QString subject{};
    QString body{};
    std::optional<QString> warning{}; // none exactly when the draft can be sent
    bool canSend = false;

    bool operator==(const EmailComposerPresentation&) const = default;

    static EmailComposerPresentation of(const EmailComposerInputs& in);
    // `editing`: the chip's field is being typed in or was asked for again, so it stays; a
    // complete address in it shows as text all the same.
    static Chip chip(const EmailRecipient& r, bool editing);
};

} // namespace nolvea

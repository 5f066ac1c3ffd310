// The composer card as a value: the header's words, which rows and buttons show, the
// placeholders, the "De" row and the warning that bars "Enviar", from the draft, the request,
// the accounts and the card's own Cc request alone; and a recipient's chip from the recipient.
#include "ui/composer/EmailComposerPresentation.h"

#include <gtest/gtest.h>

using namespace nolvea;
using P = EmailComposerPresentation;
using Part = EmailComposerRules::AddressPart;

namespace {

// Turns UTF-8 literals into an EmailRecipient; cases that pass no third argument get an empty
// alternatives list.
EmailRecipient recipient(const char* name, const char* address, QStringList alternatives = {}) {
    return {.name = QString::fromUtf8(name),
            .address = QString::fromUtf8(address),
            .alternatives = alternatives};
}

// The card top to bottom, one line a piece; what does not show leaves no line.
QStringList outline(const P& p) {
    // Lines are appended in the card's top-to-bottom order, so comparing whole lists checks both
    // what shows and where it stands.
    QStringList out;
    out << p.title;
    // The request and the original are optional; when absent they add no line, which is why a new
    // draft's outline has five lines and a reply's has six.
    if (p.request) out << *p.request;
    if (p.original) out << QStringLiteral("original: ") + p.original->subject;
    // The "Para" line is always present and prints the placeholder even when it is empty, so one
    // recipient gives "Para 1 «»" while none gives "Para 0 «nome ou e-mail»".
    out << QStringLiteral("Para %1 «%2»").arg(p.to.size()).arg(p.toPlaceholder);
    if (p.showsCcButton) out << QStringLiteral("botão Cc");
    // The Cc button and the Cc row are checked separately; in every case below exactly one of them
    // shows.
    if (p.showsCcRow) out << QStringLiteral("Cc %1 «%2»").arg(p.cc.size()).arg(p.ccPlaceholder);
    if (p.warning) out << QStringLiteral("⚠ ") + *p.warning;
    // The send button always closes the outline and only its state changes, so a barred card ends
    // with "Enviar (desligado)".
    out << (p.canSend ? QStringLiteral("Enviar") : QStringLiteral("Enviar (desligado)"));
    return out;
}

} // namespace

// Each case builds the card from its inputs alone, so the warning and the Cc button or row follow
// only from the draft, lastRequest and askedForCc. Copies count for the Cc row but not as someone
// to send to: with only a Cc recipient, the card still warns "Sem destinatário".
TEST(EmailComposerPresentation, TheCardShowsWhatTheDraftHoldsAndBarsSendingWithAWarning) {
    const EmailRecipient ana = recipient("Ana Lima", "ana@x.com");
    const EmailSummary festa{.sender = QStringLiteral("Ana Lima <ana@x.com>"),
                             .subject = QStringLiteral("Festa")};
    // The case's description travels with each expectation below, so a failing row names which
    // case broke.
    const struct {
        const char* what;
        EmailComposerInputs in;
        QStringList outline;
    } cases[] = {
        {"a new draft with nobody yet",
         {},
         {"Novo e-mail", "Para 0 «nome ou e-mail»", "botão Cc", "⚠ Sem destinatário",
          "Enviar (desligado)"}},
        {"a complete reply under the request, with the message it answers",
         {.draft = {.to = {ana}, .replyToID = QStringLiteral("7"), .original = festa},
          .lastRequest = QStringLiteral("responda à Ana")},
         {"Responder e-mail", "“responda à Ana”", "original: Festa", "Para 1 «»", "botão Cc",
          "Enviar"}},
        {"copies that come with the draft show their row and no button",
         {.draft = {.to = {ana}, .cc = {recipient("", "caio@x.com")}}},
         {"Novo e-mail", "Para 1 «»", "Cc 1 «»", "Enviar"}},
        {"the row asked for shows while still empty",
         {.draft = {.to = {ana}}, .askedForCc = true},
         {"Novo e-mail", "Para 1 «»", "Cc 0 «e-mail»", "Enviar"}},
        {"an incomplete copy recipient bars sending",
         {.draft = {.to = {ana}, .cc = {recipient("Caio", "")}}},
         {"Novo e-mail", "Para 1 «»", "Cc 1 «»", "⚠ Falta o e-mail de Caio", "Enviar (desligado)"}},
        {"copies alone are nobody to send to",
         {.draft = {.cc = {recipient("", "caio@x.com")}}},
         {"Novo e-mail", "Para 0 «nome ou e-mail»", "Cc 1 «»", "⚠ Sem destinatário",
          "Enviar (desligado)"}},
    };
    for (const auto& c : cases) {
        const P p = P::of(c.in);
        EXPECT_EQ(outline(p), c.outline) << c.what;
        // The fields show the draft's own words.
        EXPECT_EQ(p.subject, c.in.draft.subject) << c.what;
        EXPECT_EQ(p.body, c.in.draft.body) << c.what;
    }
}

TEST(EmailComposerPresentation, TheSenderRowPicksTheDraftsAccountOrTheDefault) {
    const QStringList two{"eu@casa.org", "eu@empresa.com"};
    // The offered list starts with an empty address labelled "Conta padrão", then each account
    // labelled by itself; current indexes into it.
    const QList<P::SenderRow::Option> offered{
        {"", "Conta padrão"}, {"eu@casa.org", "eu@casa.org"}, {"eu@empresa.com", "eu@empresa.com"}};
    const struct {
        QStringList accounts;
        const char* from;
        P::SenderRow row;
    } cases[] = {
        {{}, "", {.text = "Conta padrão do sistema"}},
        {{"eu@casa.org"}, "outra@x.com", {.text = "eu@casa.org"}},
        {two, "", {.picker = true, .options = offered, .current = 0}},
        {two, "eu@empresa.com", {.picker = true, .options = offered, .current = 2}},
        {two, "antiga@x.com", {.picker = true, .options = offered, .current = 0}},
    };
    for (const auto& c : cases) {
        // Only the accounts fit the designated initializer; draft.from is nested and set on the
        // next line.
        EmailComposerInputs in{.mailAccounts = c.accounts};
        in.draft.from = QString::fromUtf8(c.from);
        EXPECT_EQ(P::of(in).sender, c.row) << c.accounts.join(u',').toStdString() << " " << c.from;
    }
}

TEST(EmailComposerPresentation, AChipShowsItsAddressAsTextChoiceOrFieldAndNamesEachPart) {
    // The choices include the recipient's own address, and the chip lists them as given.
    const QStringList caio{"caio@x.com", "caio@casa.org"};
    // Initials come from the name's words ("Ana Lima" → "AL"), else the address's first letter
    // uppercased ("bia.x.com" → "B"), else "@". The address part is a choice only for a complete
    // recipient with alternatives who is not being edited, and it is an entry whenever the
    // recipient is incomplete, editing or not. With no name, the spoken labels fall back to the
    // address, and with nothing at all they end in a bare space.
    const struct {
        const char* what;
        EmailRecipient r;
        bool editing;
        P::Chip chip;
    } cases[] = {
        {"a complete recipient",
         recipient("Ana Lima", "ana@x.com"),
         false,
         {.accessibleName = "Ana Lima",
          .initials = "AL",
          .initialsName = "Iniciais AL",
          .name = "Ana Lima",
          .address = Part::text,
          .addressText = "ana@x.com",
          .addressName = "Editar e-mail de Ana Lima",
          .fieldName = "E-mail de Ana Lima",
          .removeName = "Remover Ana Lima"}},
        {"several addresses to choose from",
         recipient("Caio", "caio@x.com", caio),
         false,
         {.accessibleName = "Caio",
          .initials = "C",
          .initialsName = "Iniciais C",
          .name = "Caio",
          .address = Part::choice,
          .addressText = "caio@x.com ▾",
          .addressName = "Escolher e-mail de Caio",
          .choices = caio,
          .fieldName = "E-mail de Caio",
          .removeName = "Remover Caio"}},
        {"the same being edited: its address as text, no choice",
         recipient("Caio", "caio@x.com", caio),
         true,
         {.accessibleName = "Caio",
          .initials = "C",
          .initialsName = "Iniciais C",
          .name = "Caio",
          .address = Part::text,
          .addressText = "caio@x.com",
          .addressName = "Editar e-mail de Caio",
          .fieldName = "E-mail de Caio",
          .removeName = "Remover Caio"}},
        {"an address alone, still incomplete",
         recipient("", "bia.x.com"),
         false,
         {.accessibleName = "bia.x.com",
          .initials = "B",
          .initialsName = "Iniciais B",
          .address = Part::entry,
          .addressText = "bia.x.com",
          .addressName = "Editar e-mail de bia.x.com",
          .fieldName = "E-mail de bia.x.com",
          .removeName = "Remover bia.x.com",
          .incomplete = true}},
        {"being typed, not yet complete: the field",
         recipient("", "bia@empresa."),
         true,
         {.accessibleName = "bia@empresa.",
          .initials = "B",
          .initialsName = "Iniciais B",
          .address = Part::entry,
          .addressText = "bia@empresa.",
          .addressName = "Editar e-mail de bia@empresa.",
          .fieldName = "E-mail de bia@empresa.",
          .removeName = "Remover bia@empresa.",
          .incomplete = true}},
        {"nothing to name it by",
         recipient("", ""),
         false,
         {.accessibleName = "Destinatário",
          .initials = "@",
          .initialsName = "Iniciais @",
          .address = Part::entry,
          .addressName = "Editar e-mail de ",
          .fieldName = "E-mail de ",
          .removeName = "Remover ",
          .incomplete = true}},
    };
    // The whole Chip is compared, so fields a case omits, such as name, choices or incomplete,
    // must equal their defaults too.
    for (const auto& c : cases)
        EXPECT_EQ(P::chip(c.r, c.editing), c.chip) << c.what;
}

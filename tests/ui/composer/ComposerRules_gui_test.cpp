/*
 * Checks the composer's pure rules and motion tables without any window. Each test holds a table
 * of inputs and expected outputs and runs it through one static function of EmailComposerRules or
 * ComposerMotion, with SCOPED_TRACE or a streamed value naming the failing row. Drafts are built
 * with designated initialisers from recipients made by person, so only the fields a case cares
 * about are set. No state is shared between tests, and they can run in any order.
 */
#include "ui/composer/ComposerMotion.h"
#include "ui/composer/EmailComposerRules.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Part = EmailComposerRules::AddressPart;

namespace {

// Takes UTF-8 literals so names such as "Fábio" keep their accents; every field other than name,
// address and alternatives keeps EmailRecipient's default.
EmailRecipient person(const char* name, const char* address, QStringList alternatives = {}) {
    return {.name = QString::fromUtf8(name),
            .address = QString::fromUtf8(address),
            .alternatives = alternatives};
}

// Each row checks warning and canSend together: the warning is nullopt exactly when sending is
// allowed. The rows show an empty To warns even with Cc filled, To is searched before Cc, a
// nameless recipient is named by its address, and "ana@empresa." still counts as incomplete.
TEST(ComposerRules, WarnsAboutTheFirstIncompleteRecipientExactlyWhenSendingIsBarred) {
    struct Case {
        const char* name;
        std::vector<EmailRecipient> to, cc;
        std::optional<QString> warning;
    };
    const Case cases[] = {
        {"nobody", {}, {}, "Sem destinatário"},
        {"nobody in To, someone in Cc", {}, {person("", "c@x.com")}, "Sem destinatário"},
        {"all complete", {person("Ana", "ana@x.com")}, {person("", "c@x.com")}, std::nullopt},
        {"a name without address",
         {person("Ana", "ana@x.com"), person("Beatriz", "")},
         {},
         "Falta o e-mail de Beatriz"},
        {"no name: the address is named",
         {person("", "beatriz.x.com")},
         {},
         "Falta o e-mail de beatriz.x.com"},
        {"a half-typed address", {person("Ana", "ana@empresa.")}, {}, "Falta o e-mail de Ana"},
        {"To before Cc", {person("Ana", "ana")}, {person("Caio", "")}, "Falta o e-mail de Ana"},
        {"an incomplete copy recipient",
         {person("Ana", "ana@x.com")},
         {person("Caio", "")},
         "Falta o e-mail de Caio"},
        // Said first, where a narrow footer cuts the line last.
        {"an address book that did not answer",
         {{.name = QStringLiteral("Joana"),
           .unsearched = QStringLiteral("o serviço de contatos do sistema não respondeu")}},
         {},
         "Contatos não lidos — falta o e-mail de Joana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only to and cc are set, so the rest of the draft, such as replyToID, stays at its
        // defaults.
        const EmailDraft d{.to = c.to, .cc = c.cc};
        EXPECT_EQ(EmailComposerRules::warning(d), c.warning);
        EXPECT_EQ(d.canSend(), !c.warning.has_value());
    }
}

// As the rows show, initials take the first letter of at most two words, uppercased and trimmed:
// "ana maria souza" gives "AM". An empty name falls back to the address ("E"). The address is
// plain text for one address, a choice for two or more alternatives, and an entry when it is empty
// or incomplete, even with alternatives ("gil@x").
TEST(ComposerRules, ChipsShowInitialsAndTheAddressAsTextChoiceOrField) {
    struct Case {
        EmailRecipient r;
        const char* initials;
        Part part;
    };
    const Case cases[] = {
        {person("ana maria souza", "ana@x.com"), "AM", Part::text},
        {person("  Bia  ", "bia@x.com", {"bia@x.com"}), "B", Part::text},
        {person("Caio", "caio@x.com", {"caio@x.com", "caio@casa.org"}), "C", Part::choice},
        {person("dani@x.com", "dani@x.com"), "D", Part::text}, // the name repeats the address
        {person("", "eva@x.com"), "E", Part::text},
        {person("Fábio", ""), "F", Part::entry},
        {person("Gil", "gil@x", {"gil@x", "gil@y"}), "G", Part::entry},
        {person("", ""), "", Part::entry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r.name.toStdString() + "|" + c.r.address.toStdString());
        EXPECT_EQ(EmailComposerRules::initials(c.r), QString::fromUtf8(c.initials));
        EXPECT_EQ(EmailComposerRules::addressPart(c.r), c.part);
    }
}

// Blank or whitespace-only input makes no recipient. "Name <addr>" splits into both parts, a bare
// address fills only the address, and a word without "@" becomes a name. A half-typed address is
// still kept, because completeness is judged later by warning.
TEST(ComposerRules, FinishedEntriesMakeRecipientsAndBlanksMakeNone) {
    struct Case {
        const char* typed;
        std::optional<std::pair<const char*, const char*>> made; // name, address
    };
    const Case cases[] = {
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"Ana Lima <ana@x.com>", std::pair{"Ana Lima", "ana@x.com"}},
        {"  bia@x.com\t", std::pair{"", "bia@x.com"}},
        {"Caio", std::pair{"Caio", ""}},
        {"ana@empresa.", std::pair{"", "ana@empresa."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto r = EmailComposerRules::entered(QString::fromUtf8(c.typed));
        ASSERT_EQ(r.has_value(), c.made.has_value());
        if (!r) continue;
        EXPECT_EQ(r->name, QString::fromUtf8(c.made->first));
        EXPECT_EQ(r->address, QString::fromUtf8(c.made->second));
    }
}

// withLookup returns a draft only while the asked recipient is still in To with an empty address.
// The found address and alternatives are copied in, but the recipient keeps asked's id, not the
// fresh one the look-up carried, and every other entry is left as it was.
TEST(ComposerRules, ALookUpFillsOnlyItsOwnRecipientAndNeverWhatThePersonTyped) {
    const EmailRecipient asked = person("Beatriz", "");
    const EmailRecipient other = person("Ana", "ana@x.com");
    EmailRecipient found = person("Beatriz Souza", "bia@x.com", {"bia@x.com", "bia@casa.org"});
    found.id = QUuid::createUuid(); // the look-up may hand back another identity

    const EmailDraft waiting{.to = {other, asked}};
    const auto filled = EmailComposerRules::withLookup(waiting, asked, found);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->to[0], other);
    EXPECT_EQ(filled->to[1].id, asked.id);
    EXPECT_EQ(filled->to[1].address, QStringLiteral("bia@x.com"));
    EXPECT_EQ(filled->to[1].alternatives.size(), 2);

    // Removed meanwhile, or moved to Cc: dropped.
    EXPECT_EQ(EmailComposerRules::withLookup(EmailDraft{.to = {other}}, asked, found),
              std::nullopt);
    EXPECT_EQ(
        EmailComposerRules::withLookup(EmailDraft{.to = {other}, .cc = {asked}}, asked, found),
        std::nullopt);
    // The person typed an address meanwhile, complete or not: theirs stands.
    for (const char* typed : {"beatriz@empresa.com", "beatriz@emp"}) {
        EmailRecipient edited = asked;
        edited.address = QString::fromUtf8(typed);
        EXPECT_EQ(EmailComposerRules::withLookup(EmailDraft{.to = {edited}}, asked, found),
                  std::nullopt)
            << typed;
    }
}

// With no account there is a fixed label, with one account its address, and only with two or more
// a picker. The picker's options start with an empty entry for the system default, which
// senderOptionTitle names "Conta padrão"; with two accounts that makes three options.
TEST(ComposerRules, SenderRowOffersAPickerOnlyForTwoOrMoreAccounts) {
    using S = EmailComposerRules::Sender;
    struct Case {
        QStringList accounts;
        bool picker;
        QStringList options;
        QString text;
    };
    const Case cases[] = {
        {{}, false, {}, "Conta padrão do sistema"},
        {{"eu@casa.org"}, false, {}, "eu@casa.org"},
        {{"eu@casa.org", "eu@empresa.com"}, true, {"", "eu@casa.org", "eu@empresa.com"}, ""},
    };
    for (const Case& c : cases) {
        const S s = EmailComposerRules::sender(c.accounts);
        EXPECT_EQ(s.picker, c.picker);
        EXPECT_EQ(s.options, c.options);
        EXPECT_EQ(s.text, c.text);
    }
    EXPECT_EQ(EmailComposerRules::senderOptionTitle(""), QStringLiteral("Conta padrão"));
    EXPECT_EQ(EmailComposerRules::senderOptionTitle("eu@casa.org"), QStringLiteral("eu@casa.org"));
}

TEST(ComposerMotion, PiecesRiseOneAfterAnotherAndEachChangeTakesItsSpring) {
    using T = ComposerMotion::Timing;
    // The table has five rows, so the loop below assumes kPieces is at most five. Delays step by
    // 0.05, so piece i starts 0.05·i after the first, all on the snappy spring.
    const T entrances[] = {
        {Theme::snappy(), 0},    {Theme::snappy(), 0.05}, {Theme::snappy(), 0.1},
        {Theme::snappy(), 0.15}, {Theme::snappy(), 0.2},
    };
    for (int i = 0; i < ComposerMotion::kPieces; ++i) {
        EXPECT_EQ(ComposerMotion::entrance(i).spring, entrances[i].spring) << i;
        EXPECT_NEAR(ComposerMotion::entrance(i).delay, entrances[i].delay, 1e-12) << i;
    }
    using C = ComposerMotion::Change;
    // Every change uses the snappy spring except the quoted original, which eases in on the gentle
    // one.
    const struct {
        C change;
        SpringSpec spring;
    } changes[] = {
        {C::recipients, Theme::snappy()}, {C::ccRow, Theme::snappy()},
        {C::warning, Theme::snappy()},    {C::original, Theme::gentle()},
        {C::unfold, Theme::snappy()},
    };
    for (const auto& c : changes)
        EXPECT_EQ(ComposerMotion::spring(c.change), c.spring) << int(c.change);

    // The rows show linear interpolation by progress. At 0.5 the entrance offset is half of 8,
    // that is 4, and the chip scale is 0.7 + 0.3·0.5 = 0.85. At 1 both poses equal a default Pose.
    const struct {
        double progress;
        Pose entrance, chip;
    } poses[] = {
        {0, {.opacity = 0, .offset = {0, 8}}, {.opacity = 0, .scale = 0.7}},
        {0.5, {.opacity = 0.5, .offset = {0, 4}}, {.opacity = 0.5, .scale = 0.85}},
        {1, {}, {}},
    };
    for (const auto& p : poses) {
        EXPECT_EQ(ComposerMotion::entrancePose(p.progress), p.entrance) << p.progress;
        EXPECT_EQ(ComposerMotion::chipPose(p.progress).opacity, p.chip.opacity) << p.progress;
        EXPECT_NEAR(ComposerMotion::chipPose(p.progress).scale, p.chip.scale, 1e-12);
    }
    // A spring can overshoot past progress 1, and opacity is held at 1 there instead of rising
    // above it.
    EXPECT_EQ(ComposerMotion::chipPose(1.05).opacity, 1) << "an overshoot stays opaque";
}

// Lines broken by the sender's program join into paragraphs; blank lines part paragraphs,
// and list items and quoted lines keep a line of their own.
TEST(ComposerRules, AQuotedMessageReflowsIntoParagraphs) {
    // "\r\n" counts as a line break, several blank lines collapse into one break, and an indented
    // continuation joins its list item. Quoted "> " lines stay separate, and text that is only
    // whitespace reflows to an empty string.
    const struct {
        const char* text;
        const char* reflowed;
    } cases[] = {
        {"Gostaria\nde saber\nse podemos", "Gostaria de saber se podemos"},
        {"Oi,\n\n\nTudo bem?\r\nAbraço", "Oi,\nTudo bem? Abraço"},
        {"Pauta:\n- contrato\n  assinado\n* local\n1. hora\n2) data",
         "Pauta:\n- contrato assinado\n* local\n1. hora\n2) data"},
        {"> citado\n> de novo", "> citado\n> de novo"},
        {"  \n\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EmailComposerRules::reflowed(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.reflowed));
    }
}

// The title depends only on replyToID being set. The request line wraps the text in curly quotes,
// and empty text gives none.
TEST(ComposerRules, TitleAndRequestLine) {
    EXPECT_EQ(EmailComposerRules::title({}), QStringLiteral("Novo e-mail"));
    EXPECT_EQ(EmailComposerRules::title(EmailDraft{.replyToID = QStringLiteral("7")}),
              QStringLiteral("Responder e-mail"));
    EXPECT_EQ(EmailComposerRules::requestLine(""), std::nullopt);
    EXPECT_EQ(EmailComposerRules::requestLine("mande"), QStringLiteral("“mande”"));
}

} // namespace

/*
 * Checks that the confirmation desk's mail look-ups write into AppState only while the card that
 * started them is up. A fake mail service fills recipient addresses at once, while accounts and
 * the original message wait on promises the test resolves, so answers can arrive after the card
 * has gone. Each case ends a card by answering it, abandoning it, replacing it or destroying the
 * desk. It then resolves the late look-ups and checks the state is unchanged. A last test has the
 * person type an address while the recipient look-up is still running.
 */
#include "speech/ConfirmationDesk.h"

#include "core/AppState.h"
#include "speech/MailLookUp.h"
#include "support/Async.h"
#include "support/Promise.h"
#include "support/fakes/RecordingCues.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace nolvea;

namespace {

// Mail whose addresses are found at once, and whose accounts and messages wait until the
// test answers them.
struct Mail : MailLookUp {
    // Resolved by the test, either while the card is up or after it ended, to check whether late
    // answers are kept.
    Promise<QStringList> accountsFound;
    Promise<std::optional<EmailSummary>> original;
    // Counts calls to any of the three look-ups, whether or not they have finished.
    int lookups = 0;

    QCoro::Task<std::vector<EmailRecipient>> recipients(std::vector<EmailRecipient> r) override {
        ++lookups;
        for (auto& each : r)
            each.address = each.name.toLower() + QStringLiteral("@exemplo.com");
        co_return r;
    }
    QCoro::Task<QStringList> accounts() override {
        ++lookups;
        co_return co_await accountsFound;
    }
    QCoro::Task<std::optional<EmailSummary>> message(QString) override {
        ++lookups;
        co_return co_await original;
    }
};

// A desk over that mail.
struct Desk {
    AppState state;
    Mail mail;
    test::RecordingCues cues;
    // Held by pointer so that one case can destroy the desk while its look-ups still wait.
    // Declared last, since it takes the three members above.
    std::unique_ptr<ConfirmationDesk> desk = std::make_unique<ConfirmationDesk>(state, mail, cues);
};

// One recipient with no address, a subject, and replyToID "7", which matches the id of summary()
// below.
ActionPreview emailPreview() {
    EmailDraft draft;
    EmailRecipient bia;
    bia.name = QStringLiteral("Bia");
    draft.to = {bia};
    draft.subject = QStringLiteral("Reunião");
    draft.replyToID = QStringLiteral("7");
    ActionPreview p;
    p.title = QStringLiteral("Enviar e-mail");
    p.email = draft;
    return p;
}

EmailSummary summary() {
    EmailSummary s;
    s.id = QStringLiteral("7");
    s.subject = QStringLiteral("Pauta");
    return s;
}

} // namespace

// Answers for the card still up are written; a card that went (answered, replaced, or the
// desk itself gone) takes its late answers with it.
TEST(ConfirmationDesk, LookUpsWriteOnlyWhileTheirCardIsUp) {
    {
        Desk d;
        auto pending = d.desk->confirm(emailPreview());
        EXPECT_EQ(d.state.stage(), AppState::Stage::confirming);
        // The look-ups start asynchronously, so the test spins until all of them have been called.
        ASSERT_TRUE(test::spinUntil([&] { return d.mail.lookups == 4; }));
        EXPECT_EQ(d.state.emailDraft().to.at(0).address, QStringLiteral("bia@exemplo.com"));
        d.mail.accountsFound.resolve(QStringList{QStringLiteral("eu@exemplo.com")});
        d.mail.original.resolve(summary());
        // Resolving the promises writes at once, while the card is still up.
        EXPECT_EQ(d.state.mailAccounts(), QStringList{QStringLiteral("eu@exemplo.com")});
        ASSERT_TRUE(d.state.emailDraft().original);
        d.desk->resolve(Confirmation::Choice::approve);
        // An approved card completes the pending confirmation with that choice.
        EXPECT_EQ(test::await(std::move(pending)).choice, Confirmation::Choice::approve);
    }
    struct Case {
        const char* name;
        std::function<void(Desk&)> end;
    } cases[] = {
        {"answered", [](Desk& d) { d.desk->resolve(Confirmation::Choice::decline); }},
        {"abandoned", [](Desk& d) { d.desk->declinePending(); }},
        {"desk gone", [](Desk& d) { d.desk.reset(); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Desk d;
        auto pending = d.desk->confirm(emailPreview());
        ASSERT_TRUE(test::spinUntil([&] { return d.mail.lookups == 4; }));
        // A sentinel value: any late write of the accounts would replace it.
        d.state.setMailAccounts({QStringLiteral("antes")});
        k.end(d);
        // Each ending, including destroying the desk, completes the pending confirmation as a
        // decline.
        EXPECT_EQ(test::await(std::move(pending)).choice, Confirmation::Choice::decline);
        d.mail.accountsFound.resolve(QStringList{QStringLiteral("tarde@exemplo.com")});
        d.mail.original.resolve(summary());
        EXPECT_EQ(d.state.mailAccounts(), QStringList{QStringLiteral("antes")});
        EXPECT_FALSE(d.state.emailDraft().original);
    }
}

// Pose-ups of a card replaced before they began never start.
TEST(ConfirmationDesk, AReplacedCardDeclinesItsAgentAndLooksNothingUp) {
    Desk d;
    auto first = d.desk->confirm(emailPreview());
    ActionPreview plain;
    plain.title = QStringLiteral("Executar atalho");
    auto second = d.desk->confirm(plain);
    EXPECT_EQ(test::await(std::move(first)).choice, Confirmation::Choice::decline);
    // Two event-loop passes give any queued look-up time to start. Neither card started one: the
    // first was replaced, and the second has no email.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.mail.lookups, 0);
    // The second card stays pending until it is answered.
    EXPECT_TRUE(d.desk->hasPending());
    d.desk->resolve(Confirmation::Choice::alternate);
    EXPECT_EQ(test::await(std::move(second)).choice, Confirmation::Choice::alternate);
    EXPECT_FALSE(d.desk->hasPending());
}

// The person may type an address into a chip while the card's own look-up still runs: the
// look-up then fills only the recipients left as they were.
TEST(ConfirmationDesk, ALateLookUpNeverOverwritesAnAddressTypedMeanwhile) {
    // Mail whose addresses are found when the test says, with no accounts.
    struct SlowContacts : Mail {
        // Holds the recipient answer back until the test resolves it; accounts come back empty at
        // once.
        Promise<std::vector<EmailRecipient>> found;
        QCoro::Task<std::vector<EmailRecipient>> recipients(std::vector<EmailRecipient>) override {
            co_return co_await found;
        }
        QCoro::Task<QStringList> accounts() override { co_return {}; }
    } mail;
    AppState state;
    test::RecordingCues cues;
    ConfirmationDesk desk(state, mail, cues);
    ActionPreview p = emailPreview();
    EmailRecipient caio;
    caio.name = QStringLiteral("Caio");
    p.email->to.push_back(caio);
    // With no reply target, no original message is looked up, so `original` is never awaited here.
    p.email->replyToID.reset();
    auto pending = desk.confirm(p);
    QCoreApplication::processEvents(); // the look-ups start from the event loop

    // Acts as the person typing into the first chip: copy the draft, change one address, then
    // write it back.
    EmailDraft typed = state.emailDraft();
    typed.to[0].address = QStringLiteral("bia@casa.org");
    state.setEmailDraft(typed);
    // The late answer fills both recipients. Only the second still has the address it started
    // with, so only that one may be overwritten.
    std::vector<EmailRecipient> answer = p.email->to;
    answer[0].address = QStringLiteral("bia@exemplo.com");
    answer[1].address = QStringLiteral("caio@exemplo.com");
    mail.found.resolve(answer);
    QCoreApplication::processEvents();

    EXPECT_EQ(state.emailDraft().to[0].address, QStringLiteral("bia@casa.org"));
    EXPECT_EQ(state.emailDraft().to[1].address, QStringLiteral("caio@exemplo.com"));
    // Ends the card so the pending confirmation completes before the desk goes.
    desk.resolve(Confirmation::Choice::decline);
}

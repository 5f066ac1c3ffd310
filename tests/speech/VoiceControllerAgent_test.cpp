// The controller's agent half: turns with their memory, log and history, the confirmation
// card's outcomes, and the e-mail draft prepared for the card.
#include "speech/VoiceController.h"

#include "speech/AgentTurn.h"

#include "agent/ContactStore.h"
#include "agent/Maildir.h"
#include "agent/tools/ShortcutTools.h"
#include "core/AgentLog.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/linux/SendmailTransport.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/VoiceRig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace nolvea;
using Stage = AppState::Stage;
using Call = test::ScriptedModel::Call;

namespace {

// Makes the parent directories first, so nested targets such as the shortcut folder or a Maildir's
// new folder can be written into an empty home. ASSERT_TRUE inside a void helper returns only from
// the helper, so a failed open skips this write without stopping the calling test. The owner read,
// write and execute bits are set only when asked for, as the shortcut script needs.
void writeFile(const QString& path, const QByteArray& content, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A member of an object, or null.
JSONValue at(const JSONValue& value, const char* key) {
    // member() yields a pointer that is null when the key is absent; returning JSONValue::null()
    // instead lets lookups be chained, as at(at(tool, "function"), "name"), with a missing key
    // showing up as a failed expectation rather than a null dereference.
    const JSONValue* member = value.member(QString::fromUtf8(key));
    return member ? *member : JSONValue::null();
}

// Every test starts with confirmations on, no marker file, an empty agent log and the shell
// shortcut installed. The members are built in declaration order, so rig must stay declared before
// c and state, which are references into it.
class AgentTurnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With confirmations on, a run_shortcut call stops at the confirming stage; tests that
        // want the action to run at once turn it off themselves.
        AppSettings::shared().setConfirmActions(true);
        // Clears the mark of an earlier test, so QFile::exists(marker()) speaks only of this
        // test's run.
        QFile::remove(marker());
        AgentLog::shared().flush();
        // The flush comes first, so that lines still buffered from an earlier test are not written
        // into a new file after the removal; logLines() then sees only this test's lines.
        QFile::remove(AgentLog::shared().path());
        // A shortcut that leaves a mark and says what it did.
        writeFile(ShortcutTools::folder() + QStringLiteral("/Marcar"),
                  "#!/bin/sh\necho feito > \"$HOME/marca\"\nwhile [ $# -gt 0 ]; do\n"
                  "  [ \"$1\" = --output-path ] && printf 'Seleção revisada' > \"$2\"\n"
                  "  shift\ndone\n",
                  true);
    }

    // The file the shortcut script writes under $HOME. The script also walks its arguments and
    // writes its output text to the path given after --output-path, which is where the expected
    // "Seleção revisada" in the status comes from.
    static QString marker() { return test::home() + QStringLiteral("/marca"); }

    // Queues one scripted model response. An empty text with a list of calls models a tool call;
    // delayMs holds the response back, which keeps the agent thinking long enough for Escape to
    // land.
    void reply(const QString& text, const std::vector<Call>& calls = {}, int delayMs = 0) {
        test::HttpResponse response =
            test::HttpResponse::json(test::ScriptedModel::body(text, calls));
        response.delayMs = delayMs;
        rig.enqueueReply(response);
    }

    // The agent's requests to the model, in order.
    std::vector<JSONValue> agentRequests() {
        std::vector<JSONValue> out;
        // Warmup requests are skipped, and only bodies that parse and carry a "tools" member
        // count, which keeps agent requests apart from any other request the same model server
        // receives.
        for (const test::HttpRequest& r : rig.model().requests()) {
            if (test::VoiceRig::isWarmup(r)) continue;
            const auto body = JSONValue::parse(QString::fromUtf8(r.body));
            if (body && body->member(QStringLiteral("tools"))) out.push_back(*body);
        }
        return out;
    }

    // The log's lines without their time stamps.
    static QStringList logLines() { return test::VoiceRig::agentLogLines(); }

    // Captures a screen context as a listening does, then lets the listening go.
    void captureContext(const QString& appName, const QString& selection = {}) {
        // The next listening snapshots this context; agent listening is begun and cancelled at
        // once without feedback, so the context is captured but no turn runs. A later typed
        // request then carries this app name and selection into its log line and history entry.
        rig.context.appName = appName;
        rig.context.selectedText = selection;
        c.beginListening(VoiceMode::agent, false);
        c.cancelListening(false);
    }

    void typed(const QString& request, Stage until) {
        c.submitTyped(request);
        // The actual stage is printed as an int when the wait fails; the assertion ends only this
        // helper.
        ASSERT_TRUE(rig.waitForStage(until)) << int(state.stage());
    }

    // The recorded audio is transcribed as "go forward ten meters", the request these tests
    // expect.
    test::VoiceRig rig{test::RecordedSpeech::goForwardPath()};
    VoiceController& c = rig.controller();
    AppState& state = rig.state();
};

} // namespace

// A spoken request under Control: the agent answers, the answer is shown, recorded, logged
// and remembered, and leaves the screen after its delay.
TEST_F(AgentTurnTest, ASpokenRequestIsAnsweredShownRecordedAndRemembered) {
    // Set before the press, so the snapshot, the history entry and the log's "[Notas]" prefix all
    // carry it.
    rig.context.appName = QStringLiteral("Notas");
    reply(QStringLiteral("Andei dez metros."));
    const qsizetype historyBefore = HistoryStore::shared().entries().size();

    // Control held before the press gives agent mode from the start of the listening.
    c.controlChanged(true);
    rig.holdAndSpeak();
    EXPECT_EQ(state.mode(), VoiceMode::agent);
    ASSERT_TRUE(rig.waitForStage(Stage::answer));

    EXPECT_EQ(state.lastRequest(), QStringLiteral("go forward ten meters"));
    EXPECT_EQ(state.answerText(), QStringLiteral("Andei dez metros."));
    EXPECT_TRUE(state.hasUnseenResult());
    EXPECT_EQ(state.conversationTurns(), 1);
    // "Andei dez metros." does not end in a question, so no reply window opens.
    EXPECT_FALSE(state.awaitingReply());
    ASSERT_EQ(HistoryStore::shared().entries().size(), historyBefore + 1);
    const HistoryEntry entry = HistoryStore::shared().entries().first();
    EXPECT_EQ(entry.kind, HistoryEntry::Kind::agent);
    EXPECT_EQ(entry.appName, QStringLiteral("Notas"));
    EXPECT_EQ(entry.transcript, QStringLiteral("go forward ten meters"));
    EXPECT_EQ(entry.output, QStringLiteral("Andei dez metros."));

    const auto requests = agentRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The first tool offered is insert_text, and the first message of the request has the system
    // role.
    const JSONValue::Array tools = at(requests[0], "tools").asArray();
    ASSERT_FALSE(tools.empty());
    EXPECT_EQ(at(at(tools.front(), "function"), "name").asString(), QStringLiteral("insert_text"));
    EXPECT_EQ(at(at(requests[0], "messages").asArray().front(), "role").asString(),
              QStringLiteral("system"));
    // Each turn logs a "▶ [app] request" line and then a "■" line with its outcome.
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("▶ [Notas] go forward ten meters"),
                                       QStringLiteral("■ answer(\"Andei dez metros.\")")}));

    // The answer stays on screen for 5000 ms: at 4999 ms it is still shown, and one more
    // millisecond takes it to idle.
    rig.advance(4999);
    EXPECT_EQ(state.stage(), Stage::answer);
    rig.advance(1);
    EXPECT_EQ(state.stage(), Stage::idle);
}

// A question opens the reply window; the reply goes to the model with the first turn, and a
// request after 300 s starts over.
TEST_F(AgentTurnTest, RepliesCarryTheConversationWhileItIsFresh) {
    captureContext(QStringLiteral("Notas"));
    // The answer ends in a question, so the reply window opens and the next typed request
    // continues the conversation.
    reply(QStringLiteral("Paris. Quer saber mais?"));
    typed(QStringLiteral("Qual é a capital da França?"), Stage::answer);
    EXPECT_TRUE(state.awaitingReply());

    reply(QStringLiteral("A Torre Eiffel fica lá."));
    // "sim" arrives inside the window, so it is sent as a continuation and the conversation counts
    // 2 turns.
    typed(QStringLiteral("sim"), Stage::answer);
    EXPECT_FALSE(state.awaitingReply());
    EXPECT_EQ(state.conversationTurns(), 2);

    // 301 000 ms is past the 300 s freshness, so the next request starts a conversation of its own
    // and the count drops back to 1.
    rig.advance(301'000);
    reply(QStringLiteral("Dez."));
    typed(QStringLiteral("quanto é cinco mais cinco"), Stage::answer);
    EXPECT_EQ(state.conversationTurns(), 1);

    const auto requests = agentRequests();
    ASSERT_EQ(requests.size(), 3u);
    const auto messages = [&](int n) { return at(requests[n], "messages").asArray(); };
    // system, context; then system, the first turn (context + answer), context
    EXPECT_EQ(messages(0).size(), 2u);
    // The continuation carries 4 messages: system, the first turn's context and its answer, and
    // the new context. The fresh turns before and after carry only system and context.
    EXPECT_EQ(messages(1).size(), 4u);
    EXPECT_EQ(messages(2).size(), 2u);

    const QStringList log = logLines();
    // Three turns of two lines each make six; the even indices are the requests, and the
    // continuation's line notes the one earlier turn it carries.
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], QStringLiteral("▶ [Notas] Qual é a capital da França?"));
    EXPECT_EQ(log[2], QStringLiteral("▶ [Notas] sim (continuação, 1 turno)"));
    EXPECT_EQ(log[4], QStringLiteral("▶ [Notas] quanto é cinco mais cinco"));
}

// The confirmation card decides whether the action runs; either way the run ends and is
// remembered.
TEST_F(AgentTurnTest, AnActionRunsOnlyWhenApproved) {
    // Both passes share the fixture; the marker is removed at the start of each, so its existence
    // proves only that pass's run.
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve);
        QFile::remove(marker());
        // No text and a single run_shortcut call with id c1 naming the installed script.
        reply({}, {{QStringLiteral("c1"), QStringLiteral("run_shortcut"),
                    QStringLiteral(R"({"name":"Marcar"})")}});
        c.submitTyped(QStringLiteral("marque"));
        ASSERT_TRUE(rig.waitForStage(Stage::confirming));
        ASSERT_TRUE(state.pendingAction());
        // The symbol the card shows for a shortcut call.
        EXPECT_EQ(state.toolSymbol(), QStringLiteral("square.stack.3d.up.fill"));
        c.resolveConfirmation(approve);
        if (approve) {
            ASSERT_TRUE(rig.waitForStage(Stage::success));
            EXPECT_TRUE(QFile::exists(marker()));
            // The status joins a fixed prefix to the text the script wrote through --output-path.
            EXPECT_EQ(state.statusText(),
                      QStringLiteral("Atalho executado. Saída: Seleção revisada"));
            EXPECT_EQ(HistoryStore::shared().entries().first().kind, HistoryEntry::Kind::agent);
        } else {
            // A declined card ends the run in the error stage with "Cancelado", the script never
            // runs and the log closes with "■ cancelled".
            ASSERT_TRUE(rig.waitForStage(Stage::error));
            EXPECT_EQ(state.statusText(), QStringLiteral("Cancelado"));
            EXPECT_FALSE(QFile::exists(marker()));
            EXPECT_EQ(logLines().last(), QStringLiteral("■ cancelled"));
        }
        // 3000 ms is enough for both the success and the error display to give way to idle before
        // the next pass.
        rig.advance(3000);
        EXPECT_EQ(state.stage(), Stage::idle);
    }
    // The approved and the declined run each end a turn and are remembered, so both passes add up
    // to 2.
    EXPECT_EQ(state.conversationTurns(), 2);
}

// A finished action on a selection that names the selection is an edit; the result line is
// cut at 49 characters.
TEST_F(AgentTurnTest, DoneSummariesAreRecordedAsEditsOnlyWithASelection) {
    // Confirmations off, so the shortcut runs straight to success without a card.
    AppSettings::shared().setConfirmActions(false);
    // "  \n" holds only whitespace and counts as no selection, so that run is recorded as an agent
    // entry instead of an edit.
    for (const QString& selection : {QStringLiteral("texto"), QStringLiteral("  \n")}) {
        captureContext(QStringLiteral("Editor"), selection);
        reply({}, {{QStringLiteral("c1"), QStringLiteral("run_shortcut"),
                    QStringLiteral(R"({"name":"Marcar"})")}});
        typed(QStringLiteral("revise"), Stage::success);
        EXPECT_EQ(HistoryStore::shared().entries().first().kind,
                  selection == QStringLiteral("texto") ? HistoryEntry::Kind::edit
                                                       : HistoryEntry::Kind::agent);
        // Lets the success display go to idle, so the next pass can begin listening.
        rig.advance(3000);
    }
    // Worked example of the cut: 48 characters are kept whole, while 49 become 46 characters plus
    // "…", 47 in all.
    EXPECT_EQ(AgentTurn::status(QString(48, u'a')), QString(48, u'a'));
    EXPECT_EQ(AgentTurn::status(QString(49, u'a')), QString(46, u'a') + QStringLiteral("…"));
}

// Escape while the model thinks: nothing is recorded, remembered or logged as an outcome.
TEST_F(AgentTurnTest, EscapeWhileThinkingEndsTheTurnWithoutATrace) {
    const qsizetype historyBefore = HistoryStore::shared().entries().size();
    // The 1500 ms delay keeps the model's reply in flight while Escape is pressed.
    reply(QStringLiteral("tarde demais"), {}, 1500);
    c.submitTyped(QStringLiteral("pense"));
    EXPECT_EQ(state.statusText(), QStringLiteral("Pensando…"));
    // Waits until the request has reached the server, so Escape cancels a request in flight and
    // not one not yet sent.
    ASSERT_TRUE(test::spinUntil([&] { return agentRequests().size() == 1; }));
    // The spy is made before Escape, so a settle signal sent during it is not missed.
    QSignalSpy settled(&c, &VoiceController::turnSettled);
    c.escapePressed();
    EXPECT_EQ(state.statusText(), QStringLiteral("Cancelado"));
    ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }));
    EXPECT_EQ(state.stage(), Stage::error);
    EXPECT_EQ(HistoryStore::shared().entries().size(), historyBefore);
    // The cancelled turn is not counted, and the log keeps only its request line; the app name is
    // empty because no context was captured.
    EXPECT_EQ(state.conversationTurns(), 0);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("▶ [] pense")});
}

// An action once begun is not taken back: Escape during it leaves its result shown and
// recorded; Escape as its progress shows, before it began, keeps it from running.
TEST(VoiceControllerActions, EscapeAroundAnActionTellsWhatHappened) {
    // Each case says whether Escape is pressed from inside the running tool or as its progress
    // text appears, and what stage, status, run count and history growth must follow.
    struct Case {
        const char* label;
        bool duringAction;
        Stage stage;
        const char* status;
        int ran;
        int recorded;
    } cases[] = {
        {"during the action", true, Stage::success, "Enviado", 1, 1},
        {"before the action", false, Stage::error, "Cancelado", 0, 0},
    };
    // Confirmations off, so the tool's run follows its progress text without a card in between.
    AppSettings::shared().setConfirmActions(false);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        int ran = 0;
        // A new rig for each case, so state, timers and spies start over.
        test::VoiceRig rig(test::RecordedSpeech::goForwardPath());
        VoiceController* c = &rig.controller();
        // The only tool offered is an action named "enviar" with an empty object as parameters.
        // Its run counts calls and, in the during case, presses Escape from inside itself before
        // returning "Enviado".
        rig.agentTools = [&](const ScreenContext&) {
            AgentTool send;
            send.name = QStringLiteral("enviar");
            send.kind = AgentTool::Kind::action;
            send.progress = QStringLiteral("Enviando…");
            send.parameters = JSONValue(JSONValue::Object{});
            send.run = [&](JSONValue) -> QCoro::Task<QString> {
                ++ran;
                if (k.duringAction) c->escapePressed();
                co_return QStringLiteral("Enviado");
            };
            return std::vector<AgentTool>{send};
        };
        AppState& state = rig.state();
        // In the before case Escape is pressed the moment "Enviando…" is shown, before run is
        // called, so ran must stay 0.
        QObject::connect(&state, &AppState::statusTextChanged, [&] {
            if (!k.duringAction && state.statusText() == QStringLiteral("Enviando…"))
                c->escapePressed();
        });
        // The model calls "enviar" with id "a" and no arguments.
        rig.enqueueReply(test::HttpResponse::json(test::ScriptedModel::body(
            {}, {{QStringLiteral("a"), QStringLiteral("enviar"), "{}"}})));
        const qsizetype historyBefore = HistoryStore::shared().entries().size();
        QSignalSpy settled(c, &VoiceController::turnSettled);
        c->submitTyped(QStringLiteral("manda"));
        // Settling is awaited instead of a stage, since the two cases end in different stages.
        ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }));
        EXPECT_EQ(state.stage(), k.stage);
        EXPECT_EQ(state.statusText(), QString::fromUtf8(k.status));
        EXPECT_EQ(ran, k.ran);
        EXPECT_EQ(HistoryStore::shared().entries().size(), historyBefore + k.recorded);
    }
}

// ---------------------------------------------------------------------------------------------
// The e-mail card

class EmailCardTest : public AgentTurnTest {
protected:
    void SetUp() override {
        // The base setup runs first, so the shortcut, the log and the settings are prepared as for
        // every agent test.
        AgentTurnTest::SetUp();
        // msmtp sends here, so its accounts are the ones offered.
        writeFile(m_bin.path() + QStringLiteral("/msmtp"), "#!/bin/sh\nexec /bin/cat >/dev/null\n");
        QFile::setPermissions(m_bin.path() + QStringLiteral("/msmtp"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        // PATH is replaced by the temporary folder alone, and the old value is kept for TearDown
        // to restore.
        qputenv("PATH", m_bin.path().toUtf8());
        Platform::install<MailTransport>(std::make_shared<SendmailTransport>(QStringList{}));
        // Two EMAIL lines: the first becomes the recipient's address and both are offered as
        // alternatives; the N field gives the display name "Beatriz Souza".
        writeFile(ContactStore::defaultRoot() + QStringLiteral("/bia.vcf"),
                  "BEGIN:VCARD\nN:Souza;Beatriz;;;\nEMAIL:bia@ex.com\nEMAIL:bia@casa.org\n"
                  "END:VCARD\n");
        // Two accounts with trabalho as the default; the card offers the default's address first,
        // then the other.
        writeFile(test::home() + QStringLiteral("/.msmtprc"),
                  "account pessoal\nfrom eu@casa.org\naccount trabalho\nfrom eu@empresa.com\n"
                  "account default : trabalho\n");
        const QString answered = QStringLiteral("1765100000.M2P2.host");
        // A message in Maildir's new folder; its id becomes reply_to_id, so the card can load the
        // original's subject and sender.
        writeFile(test::home() + QStringLiteral("/Maildir/new/") + answered,
                  "From: Ana <ana@ex.com>\nSubject: Fatura\n"
                  "Date: Wed, 09 Dec 2026 10:00:00 +0000\n\nSegue a fatura.\n");
        preview.title = QStringLiteral("Enviar e-mail");
        // The recipient is a name only, left for the contact lookup to resolve while the card is
        // up.
        preview.email =
            EmailDraft::fromArgs(JSONValue::object({{"to", "Beatriz"},
                                                    {"subject", "Re: Fatura"},
                                                    {"body", "Recebi."},
                                                    {"reply_to_id", Maildir::idFor(answered)}}));
    }

    void TearDown() override {
        // PATH is restored and the transport removed before the base teardown runs.
        qputenv("PATH", m_path);
        Platform::uninstall<MailTransport>();
        AgentTurnTest::TearDown();
    }

    ActionPreview preview;
    // The folder holding the fake msmtp is removed when the fixture is destroyed.
    QTemporaryDir m_bin;
    QByteArray m_path;
};

TEST_F(EmailCardTest, RecipientsAndAccountsArriveWhileTheCardIsUp) {
    // A stale account list shows that opening the card clears it at once.
    state.setMailAccounts({QStringLiteral("velha@ex.com")});
    auto pending = c.agentConfirm(preview);
    // The subject is there as soon as the card opens; the address, the accounts and the original
    // arrive later, hence the wait that follows.
    EXPECT_EQ(state.emailDraft().subject, QStringLiteral("Re: Fatura"));
    EXPECT_TRUE(state.mailAccounts().isEmpty());
    ASSERT_TRUE(test::spinUntil([&] {
        // On failure the recipient count and the accounts found are printed.
        return !state.emailDraft().to.empty() && !state.emailDraft().to[0].address.isEmpty() &&
               !state.mailAccounts().isEmpty() && state.emailDraft().original;
    })) << state.emailDraft().to.size()
        << " " << state.mailAccounts().join(u',').toStdString();
    const EmailRecipient bia = state.emailDraft().to[0];
    EXPECT_EQ(bia.address, QStringLiteral("bia@ex.com"));
    EXPECT_EQ(bia.alternatives,
              (QStringList{QStringLiteral("bia@ex.com"), QStringLiteral("bia@casa.org")}));
    EXPECT_EQ(state.mailAccounts(),
              (QStringList{QStringLiteral("eu@empresa.com"), QStringLiteral("eu@casa.org")}));

    EXPECT_EQ(state.emailDraft().original->subject, QStringLiteral("Fatura"));
    EXPECT_EQ(state.emailDraft().original->sender, QStringLiteral("Ana <ana@ex.com>"));

    c.resolveConfirmation(true);
    const Confirmation answer = test::await(std::move(pending));
    // Approving returns the resolved recipient formatted as name and address.
    EXPECT_EQ(answer.edits.at(QStringLiteral("to")).asArray().front().asString(),
              QStringLiteral("Beatriz Souza <bia@ex.com>"));
}

// Recipients the person changed meanwhile, or a card already gone, keep what they have.
TEST_F(EmailCardTest, LateLookupsLeaveAChangedDraftAlone) {
    // Counts the lookups that have finished, one per card.
    QSignalSpy settled(&c, &VoiceController::cardLookUpsSettled);
    auto pending = c.agentConfirm(preview);
    EmailDraft edited = state.emailDraft();
    // The person replaces the recipient before the lookups finish; once they settle, the edited
    // recipient must be left as it is.
    edited.to = {EmailRecipient::parse(QStringLiteral("outra@ex.com"))};
    state.setEmailDraft(edited);
    ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 1; }));
    EXPECT_TRUE(state.emailDraft().to == edited.to);

    // The card is declined, then opened again and declined at once, so its lookups settle after it
    // is gone.
    c.resolveConfirmation(false);
    test::await(std::move(pending));
    auto again = c.agentConfirm(preview);
    c.resolveConfirmation(false);
    test::await(std::move(again));
    ASSERT_TRUE(test::spinUntil([&] { return settled.count() == 2; }));
    ASSERT_EQ(state.emailDraft().to.size(), 1u);
    // The late lookup writes nothing into the draft, so the unresolved recipient still has no
    // address.
    EXPECT_TRUE(state.emailDraft().to[0].address.isEmpty());
}

/*
 * Drives the AI settings pane and its account row against a loopback HTTP server, a scripted model
 * and fake command-line tools placed on PATH. The AIPaneOn fixture points the shared settings at
 * its server and forces one failed status check, so every test starts offline with no models. It
 * waits for every probe to end before and after each test, and AIPaneTimed runs the same setup
 * over a hand-moved clock for the pause after typing. Settings, status and the secret store are
 * shared, so tests change them through AppSettings, trigger a refresh, then poll AIStatus, and
 * restore the provider where they change it. The account row tests cover install rows, each tool
 * state, login failure, confirmed logout and answers that arrive too late.
 */
#include "ai/AIStatus.h"
#include "ai/BridgeFixture.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "core/SecretStore.h"
#include "core/UserDefaults.h"
#include "support/Async.h"
#include "support/FrameSteps.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedModel.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/panes/AISettings.h"
#include "ui/shared/AccountRow.h"
#include "ui/shared/AccountRowModel.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;
using test::HttpResponse;

namespace {

QByteArray modelList(const QStringList& ids) {
    // Builds a body like {"data":[{"id":"a"},{"id":"b"}]}, with a comma before every item but the
    // first. An empty list gives {"data":[]}.
    QByteArray body = "{\"data\":[";
    for (qsizetype i = 0; i < ids.size(); ++i)
        body += (i ? ",{\"id\":\"" : "{\"id\":\"") + ids[i].toUtf8() + "\"}";
    return body + "]}";
}

// Whether every child process has ended and been reaped; its end was handled as it was reaped.
bool noChildren() {
    // Each thread of this process lists its child process IDs in its own children file. Any thread
    // with a non-empty list means a child still exists, and a file that cannot be opened counts as
    // no children.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
            return false;
    }
    return true;
}

// The AI pane handed the shared settings, status and warm-up.
class Pane : public AISettings {
public:
    // Each pane is built over the process-wide singletons, so two panes in one test see the same
    // settings and status.
    explicit Pane(QWidget* parent = nullptr)
        : AISettings(AppSettings::shared(), AIStatus::shared(), Warmup::shared(), parent) {}
};

// The AI pane over the shared settings and status, talking to a local OpenAI-compatible
// server on loopback; `Base` is the plain test, or one whose clock is moved by hand.
template <typename Base> class AIPaneOn : public Base {
protected:
    // The order matters. Settings are written first, then a check is made against the server,
    // which has no routes yet, so it fails. After that, probes are awaited, the offline state is
    // asserted, and requests are cleared before the base set-up runs.
    void SetUp() override {
        AppSettings& s = AppSettings::shared();
        s.setAiProvider(AIProvider::custom);
        s.setServerURL(server.url("/v1"));
        s.setModel(QString());
        s.setApiKey(QString());
        // The shared status keeps the models of the last server that listed them: a failed
        // check of this one (it has no routes yet) starts every test with none.
        AIStatus::shared().refresh();
        settleStatus();
        ASSERT_EQ(AIStatus::shared().connection(), AIConnection::offline);
        ASSERT_TRUE(AIStatus::shared().models().isEmpty());
        // The failed set-up check reached the server. Clearing it keeps `server.count` in each
        // test counting only that test's requests.
        server.clearRequests();
        Base::SetUp();
    }
    void TearDown() override {
        // After the base tear-down, probes the test left running are awaited, so none answers into
        // the shared status of the next test.
        Base::TearDown();
        settleStatus();
    }

    // Lets every probe under way end, so none reaches into the next test.
    static void settleStatus() {
        // A failed ASSERT here returns from this helper only. The test carries on, but the failure
        // is recorded.
        ASSERT_TRUE(QTest::qWaitFor([] { return !AIStatus::shared().isProbing(); }, 5000));
    }

    bool waitModels(const QStringList& models, int ms = 5000) {
        // Polls until the shared list equals `models` exactly, order included, or the timeout
        // passes.
        return QTest::qWaitFor([&] { return AIStatus::shared().models() == models; }, ms);
    }

    // A fresh server per test. Its URL with "/v1" is what SetUp writes as the server address.
    test::LoopbackServer server;
};

using AIPaneTest = AIPaneOn<::testing::Test>;
// The pause after typing a key is timed on the clock the test moves.
using AIPaneTimed = AIPaneOn<test::FrameSteps>;

TEST_F(AIPaneTest, ModelsListedByTheServerTurnTheFieldIntoAPicker) {
    Pane pane;
    EXPECT_NE(qobject_cast<QLineEdit*>(pane.modelControl()), nullptr)
        << "no models known yet: a name is typed";
    server.on("GET", "/v1/models", HttpResponse::json(modelList({"qwen", "llama"})));
    AIStatus::shared().refresh();
    // The server listed "qwen" before "llama", but the status holds them sorted.
    ASSERT_TRUE(waitModels({"llama", "qwen"}));
    auto* picker = qobject_cast<QComboBox*>(pane.modelControl());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->itemText(0), "Escolha um modelo…");
    // The count is the placeholder plus two models, so index 2 below is "qwen" in sorted order.
    EXPECT_EQ(picker->count(), 3);
    EXPECT_EQ(AIStatus::shared().connection(), AIConnection::online);

    // Emitting the signal directly stands in for a choice made by hand, and the model is written
    // without any confirm step.
    picker->activated(2);
    EXPECT_EQ(AppSettings::shared().model(), "qwen") << "written at once";
}

TEST_F(AIPaneTest, OnlyTheNewestCheckWritesTheModelsAndConnection) {
    // The first check of this address is slow; the person moves away and back, and the check
    // made since answers first. The late answer of the first must not overwrite it.
    server.enqueue("GET", "/v1/models", [] {
        auto r = HttpResponse::json(modelList({"antigo"}));
        r.delayMs = 600;
        return r;
    }());
    server.enqueue("GET", "/v1/models", HttpResponse::json(modelList({"novo"})));
    AIStatus::shared().refresh();
    // Waiting for the first request to arrive makes sure the slow check is in flight before the
    // address changes.
    ASSERT_TRUE(server.waitForRequests(1));
    // The address changes away and back. The URL ends up the same, but the check made after it is
    // the newer one.
    AppSettings::shared().setServerURL(server.url("/outro"));
    AppSettings::shared().setServerURL(server.url("/v1"));
    AIStatus::shared().refresh();
    ASSERT_TRUE(waitModels({"novo"}));
    // By now the delayed reply has arrived and been ignored. The models still read "novo" and only
    // two requests were made.
    settleStatus(); // the first check's late answer comes
    EXPECT_EQ(AIStatus::shared().models(), QStringList{"novo"});
    EXPECT_EQ(server.count("/v1/models"), 2);
}

TEST_F(AIPaneTest, AFailedCheckOfALeftServerLeavesTheCurrentOneAlone) {
    test::LoopbackServer other;
    // The left server fails with 500 after 400 ms, which is after the current server has answered.
    other.on("GET", "/v1/models", [] {
        auto r = HttpResponse::text("erro", 500);
        r.delayMs = 400;
        return r;
    }());
    server.on("GET", "/v1/models", HttpResponse::json(modelList({"bom"})));
    AppSettings::shared().setServerURL(other.url("/v1"));
    AIStatus::shared().refresh();
    ASSERT_TRUE(other.waitForRequests(1));
    AppSettings::shared().setServerURL(server.url("/v1"));
    AIStatus::shared().refresh();
    ASSERT_TRUE(waitModels({"bom"}));
    settleStatus(); // the left server's failure comes
    EXPECT_EQ(AIStatus::shared().connection(), AIConnection::online);
    // The late failure neither sets offline nor leaves an error.
    EXPECT_EQ(AIStatus::shared().lastError(), std::nullopt);
}

// Shown in its window the pane checks the model at once; drawn for a picture it shows the
// status as it stands, so every picture of one run shows the same status.
TEST_F(AIPaneTest, ShowingThePaneChecksTheModelUnlessItIsOnlyAPicture) {
    server.on("GET", "/v1/models", HttpResponse::json(modelList({"m"})));
    const struct Case {
        const char* how;
        bool picture;
        int checks;
    } cases[] = {{"for a picture", true, 0}, {"in its window", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        server.clearRequests();
        QWidget window;
        if (c.picture) window.setAttribute(Qt::WA_DontShowOnScreen);
        // The window owns the pane, so each iteration's pane is destroyed with its window.
        auto* pane = new Pane(&window);
        window.show();
        // The check starts synchronously on show, so probing is already true before any event
        // runs.
        EXPECT_EQ(AIStatus::shared().isProbing(), c.checks > 0);
        settleStatus();
        EXPECT_EQ(server.count("/v1/models"), c.checks);
        EXPECT_TRUE(pane->isVisible());
    }
}

TEST_F(AIPaneTimed, TypingAKeyChecksOnceTheTypingPauses) {
    server.on("GET", "/v1/models", HttpResponse::json(modelList({"m"})));
    {
        Pane pane;
        pane.show();
        settleStatus(); // the check made on showing
        server.clearRequests();
        // Six characters are typed. Each one is stored at once, but the check waits for the pause.
        QTest::keyClicks(pane.keyField(), "sk-123");
        EXPECT_EQ(AppSettings::shared().apiKey(), "sk-123") << "stored as typed";
        // One tick short of the pause no probe has started, and the next tick starts it. The pause
        // is therefore counted from the last key typed.
        clock.advance(AISettings::kKeyPause - Clock::Duration(1));
        EXPECT_FALSE(AIStatus::shared().isProbing());
        clock.advance(Clock::Duration(1));
        EXPECT_TRUE(AIStatus::shared().isProbing());
        settleStatus();
        EXPECT_EQ(server.count("/v1/models"), 1) << "one check for the six keys typed";
        QTest::keyClick(pane.keyField(), Qt::Key_Return);
        // The request count runs from the clear above, so 2 means Return made a second check
        // without waiting for the pause.
        EXPECT_TRUE(server.waitForRequests(2)) << "Return checks at once";
    }
    clock.advance(AISettings::kKeyPause);
}

TEST_F(AIPaneTest, ACleanUpTestOfSettingsSinceChangedShowsNothing) {
    test::ScriptedModel model;
    AppSettings::shared().setServerURL(model.server.url("/v1"));
    AppSettings::shared().setModel("m1");
    // The first reply comes 400 ms late, long enough for the model to change mid-test. The second
    // reply answers at once and serves the rerun.
    model.replyLate("Texto limpo.", 400);
    model.reply("Outro texto.");
    Pane pane;
    pane.runTest();
    EXPECT_TRUE(pane.testing());
    EXPECT_TRUE(pane.testButton()->isWorking()) << "not pressed again, keeping the keyboard";
    EXPECT_EQ(pane.testButton()->text(), "Testando…");
    // The model changes while the test runs, so the result that arrives was for "m1" and is
    // discarded.
    AppSettings::shared().setModel("m2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.testing(); }, 5000));
    EXPECT_EQ(pane.testOutput(), std::nullopt) << "the result was for m1";
    EXPECT_FALSE(pane.testButton()->isWorking());
    EXPECT_TRUE(pane.testButton()->isEnabled());

    pane.runTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.testing(); }, 5000));
    // A successful result is shown inside curly quotes and as plain text.
    EXPECT_EQ(pane.testOutput(), u"\u201COutro texto.\u201D"_qs);
    EXPECT_EQ(pane.testOutputLabel()->textFormat(), Qt::PlainText);
}

// Everything a screen reader can name under `root`, in tree order.
QStringList accessibleNames(QWidget* root) {
    QStringList out;
    // `std::function` lets the lambda call itself. An invisible node is skipped together with its
    // whole subtree.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || node->state().invisible) return;
        out << node->text(QAccessible::Name);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return out;
}

// A screen reader reads the test's result once, by its words.
TEST_F(AIPaneTest, TheTestResultIsReadOnceByItsWords) {
    test::ScriptedModel model;
    AppSettings::shared().setServerURL(model.server.url("/v1"));
    AppSettings::shared().setModel("m1");
    model.reply("Texto limpo.");
    Pane pane;
    pane.show();
    pane.runTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.testing(); }, 5000));
    ASSERT_TRUE(pane.testOutput().has_value());
    // Exactly one node named with the result's words is expected, so a label and a duplicate
    // announcement of the same text would fail.
    EXPECT_EQ(accessibleNames(&pane).count(*pane.testOutput()), 1)
        << accessibleNames(&pane).join(" | ").toStdString();
}

// The result comes in and goes away with the blur-replace: blurred, smaller and clear at first.
TEST_F(AIPaneTest, TheTestResultBlursInAndOut) {
    test::ScriptedModel model;
    AppSettings::shared().setServerURL(model.server.url("/v1"));
    AppSettings::shared().setModel("m1");
    model.reply("Texto limpo.");
    Pane pane;
    pane.show();
    // The window is exposed before the test runs, so the replace transition really animates and
    // can be observed while running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ReplaceTransition* change = pane.testOutputChange();
    pane.runTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.testing(); }, 5000));
    EXPECT_TRUE(pane.testOutputLabel()->isVisible());
    EXPECT_EQ(pane.testOutputLabel()->text(), u"\u201CTexto limpo.\u201D"_qs);
    EXPECT_TRUE(change->isRunning()) << "it comes in";
    // Right after the result lands, the transition is still in its first half.
    EXPECT_LT(change->progress(), 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !change->isRunning(); }, 3000));

    // Switching provider clears the result, and the old text animates out as `leaving()` while the
    // label is already empty.
    AppSettings::shared().setAiProvider(AIProvider::ollama);
    EXPECT_EQ(pane.testOutputLabel()->text(), "");
    ASSERT_NE(change->leaving(), nullptr) << "the old result leaves where it was";
    EXPECT_TRUE(QTest::qWaitFor([&] { return change->leaving() == nullptr; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane.testOutputLabel()->isHidden(); }, 3000))
        << "the emptied line goes once the old text has left";
    // The provider is restored because the settings are shared with the next test.
    AppSettings::shared().setAiProvider(AIProvider::custom);
}

TEST_F(AIPaneTest, AFailedTestShowsItsErrorAsPlainText) {
    test::ScriptedModel model;
    AppSettings::shared().setServerURL(model.server.url("/v1"));
    // The error message carries HTML. Plain-text format below keeps the tags from being rendered
    // as markup.
    model.fail(500, "{\"error\":{\"message\":\"<b>quebrou</b>\"}}");
    Pane pane;
    pane.runTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.testing(); }, 5000));
    ASSERT_TRUE(pane.testOutput().has_value());
    // Errors are not wrapped in the curly quotes that mark a model's answer.
    EXPECT_FALSE(pane.testOutput()->startsWith(u'\u201C'));
    EXPECT_EQ(pane.testOutputLabel()->textFormat(), Qt::PlainText);
}

// A key the secret file cannot take shows, beside the field, that it was not saved.
TEST_F(AIPaneTest, AKeyThatCouldNotBeStoredIsShownAsNotSaved) {
    Pane pane;
    EXPECT_FALSE(pane.keyErrorLabel()->isVisibleTo(&pane));
    // A folder where the file goes: no one can put a file in its place, root included.
    const QString file = SecretStore::shared().path();
    // Any existing file is removed first so that `mkpath` can put a directory at that exact path.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    // The key still reaches the settings even though writing the secret file fails.
    QTest::keyClicks(pane.keyField(), "sk-1");
    EXPECT_EQ(AppSettings::shared().apiKey(), "sk-1");
    EXPECT_TRUE(pane.keyErrorLabel()->isVisibleTo(&pane));
    EXPECT_EQ(pane.keyErrorLabel()->text(),
              "A chave não foi salva. Não foi possível gravar o arquivo " + file + ".");

    ASSERT_TRUE(QDir(file).removeRecursively());
    // With the directory gone, one Backspace stores "sk-", which both clears the error and shows
    // the next key was written.
    QTest::keyClick(pane.keyField(), Qt::Key_Backspace);
    EXPECT_FALSE(pane.keyErrorLabel()->isVisibleTo(&pane)) << "the next key was stored";
    // The value is read back through a separate store on the same path, so this checks the file on
    // disk rather than the settings.
    EXPECT_EQ(SecretStore(file, UserDefaults::standard(), {}).read("apikey.custom"), "sk-");
}

TEST_F(AIPaneTest, ChangingTheProviderClearsTheResultAndShowsItsRows) {
    Pane pane;
    EXPECT_EQ(pane.accountRow(), nullptr);
    EXPECT_FALSE(pane.addressField()->isHidden());
    AppSettings::shared().setAiProvider(AIProvider::claudeAccount);
    EXPECT_NE(pane.accountRow(), nullptr);
    // The rows are hidden through their containers, so the container widgets are checked rather
    // than the fields themselves.
    EXPECT_TRUE(pane.addressField()->parentWidget()->isHidden());
    EXPECT_TRUE(pane.keyField()->parentWidget()->parentWidget()->isHidden());
    AppSettings::shared().setAiProvider(AIProvider::custom);
    EXPECT_EQ(pane.accountRow(), nullptr);
}

// The provider picker names each provider as it is named everywhere, with nothing before it:
// in its list, in the picker closed, and to a screen reader.
TEST_F(AIPaneTest, TheProviderPickerNamesEachProviderAlone) {
    Pane pane;
    QComboBox* picker = pane.providerPicker();
    int providers = 0;
    for (int i = 0; i < picker->count(); ++i) {
        const QVariant v = picker->itemData(i);
        // Items without data are group headers, so only entries with data count as providers.
        if (!v.isValid()) continue; // a group's header
        ++providers;
        const AIProvider p = AIProvider::Value(v.toInt());
        EXPECT_EQ(picker->itemText(i), p.label());
    }
    EXPECT_GT(providers, 0);
    for (AIProvider p : {AIProvider::ollama, AIProvider::claudeAccount}) {
        // The provider is set through the settings, and the closed picker and its accessible value
        // are expected to follow.
        AppSettings::shared().setAiProvider(p);
        EXPECT_EQ(picker->currentText(), p.label());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Value),
                  p.label());
    }
    AppSettings::shared().setAiProvider(AIProvider::custom);
}

// Each tool finds its own install row: a misplaced one would send the person to the other tool.
TEST(AccountRowModelRows, EachToolHasItsInstallRowInOrder) {
    using CLI = AccountRowModel::CLI;
    const auto& rows = AccountRowModel::installs();
    // There is one row per tool up to the last enum value, and row i must describe CLI(i).
    // Commands are gathered in a set, so a duplicate would shrink its size below the row count.
    ASSERT_EQ(rows.size(), std::size_t(CLI::codex) + 1);
    QSet<QString> commands;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CLI cli = CLI(i);
        SCOPED_TRACE(AccountBridge::name(cli).toStdString());
        EXPECT_EQ(*AccountRowModel::install(cli).cli, cli);
        EXPECT_EQ(AccountRowModel::installPage(cli).scheme(), "https");
        commands << AccountRowModel::installCommand(cli);
    }
    EXPECT_EQ(commands.size(), qsizetype(rows.size()));
    EXPECT_TRUE(AccountRowModel::installCommand(CLI::claude).contains("claude"));
    EXPECT_TRUE(AccountRowModel::installCommand(CLI::codex).contains("codex"));
}

// The account row over fake `claude` and `codex` tools on PATH.
class AccountRowTest : public test::BridgeFixture {
protected:
    bool settle(AccountRowModel& model, const char* detail, int ms = 5000) {
        // Polls the model's detail text until it matches, or gives up after the timeout.
        return QTest::qWaitFor([&] { return model.detail() == QString::fromUtf8(detail); }, ms);
    }
};

TEST_F(AccountRowTest, ShowsEachStateOfTheTool) {
    int changes = 0;
    // The callback counts changes. Reloads that only reread the tool's state are expected not to
    // call it.
    AccountRowModel model(AIProvider::chatgptAccount, [&] { ++changes; });
    EXPECT_EQ(model.detail(), "Verificando…");
    model.reload();
    ASSERT_TRUE(settle(model, "Precisa do Codex instalado neste computador"));
    EXPECT_EQ(AccountRowModel::installCommand(model.tool()), "npm install -g @openai/codex");

    // Each `writeTool` replaces that tool's script on PATH, so the next reload sees the new
    // behaviour.
    writeTool("codex", "echo 'Logged in using ChatGPT'\nexit 0");
    model.reload();
    ASSERT_TRUE(settle(model, "Conectado · Assinatura do ChatGPT"));
    EXPECT_EQ(changes, 0) << "checking again is not a change";

    writeTool("claude", R"(printf '%s' '{"loggedIn":true,"email":"ana@exemplo.com"}'; exit 0)");
    model.setProvider(AIProvider::claudeAccount);
    // Switching provider resets the detail to the checking text at once, before the new tool
    // answers.
    EXPECT_EQ(model.detail(), "Verificando…") << "the other tool's state is not shown";
    ASSERT_TRUE(settle(model, "Conectado · ana@exemplo.com"));
    EXPECT_EQ(
        model.logoutMessage(),
        "O Claude Code usa o mesmo login, então ele também será desconectado neste computador.");
}

TEST_F(AccountRowTest, AFailedLoginShowsItsErrorAndCallsBackOnce) {
    // "auth status" reports logged out, while any other call, such as a login, writes an HTML
    // error to stderr and exits 3.
    writeTool("claude",
              R"(if [ "$1 $2" = "auth status" ]; then printf '%s' '{"loggedIn":false}'; exit 1; fi
echo 'login <b>recusado</b>' >&2
exit 3)");
    int changes = 0;
    AccountRowModel model(AIProvider::claudeAccount, [&] { ++changes; });
    model.reload();
    ASSERT_TRUE(settle(model, "Login pelo navegador, sem chave de API"));
    model.login();
    // `busy` holds the waiting text while the login runs. An error arriving ends it and calls back
    // once.
    EXPECT_EQ(model.busy(), "Termine o login no navegador…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000));
    EXPECT_FALSE(model.busy());
    ASSERT_TRUE(model.error());
    EXPECT_TRUE(model.error()->contains("recusado"));
    model.login();
    // The error is cleared synchronously when the next login starts, before that login calls back
    // a second time.
    EXPECT_EQ(model.error(), std::nullopt) << "the next login clears the error at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000));
}

TEST_F(AccountRowTest, AStatusOfTheOtherToolIsDropped) {
    // The first tool answers only after 0.4 s, by which time the row has switched to the other
    // tool.
    writeTool("claude", "sleep 0.4\nprintf '%s' '{\"loggedIn\":true}'\nexit 0");
    writeTool("codex", "exit 1");
    AccountRowModel model(AIProvider::claudeAccount, {});
    auto late = model.reload();
    model.setProvider(AIProvider::chatgptAccount);
    ASSERT_TRUE(settle(model, "Login pelo navegador, sem chave de API"));
    // The late reload is awaited so its answer really arrives. It must leave the other tool's
    // detail unchanged.
    test::await(std::move(late));
    EXPECT_EQ(model.detail(), "Login pelo navegador, sem chave de API");
}

TEST_F(AccountRowTest, LoggingOutAsksFirst) {
    // Every call appends its first two arguments to a file under `$r`, which records the order of
    // status reads and logouts.
    writeTool("claude", R"(echo "$1 $2" >> "$r/calls"
if [ "$1 $2" = "auth status" ]; then printf '%s' '{"loggedIn":true}'; fi
exit 0)");
    int changes = 0;
    AccountRow row(AIProvider::claudeAccount, [&] { ++changes; });
    auto leave = [&]() -> QAbstractButton* {
        // Deferred deletions are flushed first, so buttons from a rebuilt row are gone and only
        // live ones are matched by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (auto* b : row.findChildren<SiteButton*>())
            if (b->accessibleName() == "Sair") return b;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return leave() != nullptr; }, 5000));
    // Return, as Escape, answers with the safe button: only a chosen "Sair" logs out.
    for (const char* answer : {"Return", "Escape", "Cancelar", "Sair"}) {
        SCOPED_TRACE(answer);
        leave()->click();
        auto* box = row.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Sair da conta?");
        EXPECT_EQ(box->text(), row.model().logoutMessage());
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), "Cancelar");
        // Return and Escape are sent as keys. No button carries those texts, so the loop below
        // clicks a button only for the two named answers.
        if (answer == std::string("Return"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == std::string("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        for (auto* b : box->buttons())
            if (b->text() == answer) b->click();
        // The dialog is deleted later; flushing deferred deletes makes its absence checkable.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(row.findChild<QMessageBox*>(), nullptr) << "answered";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000)) << "one logout, confirmed";
    QFile calls(recorded("calls"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // One read before, one logout from the single "Sair", and one read after.
    EXPECT_EQ(calls.readAll(), "auth status\nauth logout\nauth status\n")
        << "read, one confirmed logout, read again";
}

TEST_F(AccountRowTest, ARowGoneDuringALoginIsLeftAlone) {
    writeTool("claude", "sleep 0.3\nexit 0");
    int changes = 0;
    {
        AccountRow row(AIProvider::claudeAccount, [&] { ++changes; });
        // The row is destroyed while the tool's 0.3 s login is still running.
        row.model().login();
    }
    // Waiting until no child process remains proves the login ended. No callback may reach the
    // destroyed row.
    EXPECT_TRUE(QTest::qWaitFor(noChildren, 5000)) << "the login ended";
    EXPECT_EQ(changes, 0);
}

// "Verificar de novo" that finds the tool installed and logged in has the pane read the model
// again: the tool's old failure does not stay above the row that now says it is connected.
TEST_F(AccountRowTest, ACheckThatFindsTheToolReadsTheModelAgain) {
    AppSettings::shared().setAiProvider(AIProvider::claudeAccount);
    Pane pane;
    pane.show(); // which reads the model
    const auto title = [] { return AIStatus::shared().title(); };
    // Showing the pane reads the model with the tool missing, so the status title reports that
    // failure first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return title() == "Claude Code não está instalado (Ajustes › IA)"; }, 5000))
        << title().toStdString();
    AccountRowModel& row = pane.accountRow()->model();
    ASSERT_TRUE(settle(row, "Precisa do Claude Code instalado neste computador"));

    writeTool("claude", R"(printf '%s' '{"loggedIn":true,"email":"ana@example.com"}'; exit 0)");
    QAbstractButton* again = nullptr;
    for (auto* b : pane.accountRow()->findChildren<SiteButton*>())
        if (b->accessibleName() == "Verificar de novo") again = b;
    ASSERT_NE(again, nullptr);
    again->click();
    ASSERT_TRUE(settle(row, "Conectado · ana@example.com"));
    // The connected title is the provider's label followed by " conectado", which replaces the
    // failure once the row finds the tool.
    const QString connected = AIProvider(AIProvider::claudeAccount).label() + " conectado";
    EXPECT_TRUE(QTest::qWaitFor([&] { return title() == connected; }, 5000))
        << title().toStdString();
    const QString dir = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // The pane is sized to 680 points wide at its preferred height before grabbing, and the save
    // result is checked.
    pane.resize(680, pane.sizeHint().height());
    EXPECT_TRUE(pane.grab().save(dir + QStringLiteral("/settings-ai-account-checked-again.png")));
    EXPECT_TRUE(QTest::qWaitFor([] { return !AIStatus::shared().isProbing(); }, 5000));
    // The provider is restored for the tests that follow, after any probe has ended.
    AppSettings::shared().setAiProvider(AIProvider::custom);
}

} // namespace

/*
 * Drives the integrations settings page and the Google setup card against a real MCPManager that
 * reads an mcp.json in a temporary folder, and checks what each server row shows, what a switch
 * writes back and how failures read. Before each test the fixture writes a file with three
 * servers, builds the manager over its path and reloads it; after each test it stops all servers.
 * Servers start on their own time, so rows are found by title and waited for with the event loop
 * running. Two tests build their own files instead: one whose folder is a plain file, and one
 * whose npx servers point at a loopback registry with no packages and at an address where nothing
 * serves.
 */
#include "agent/MCPAgentTools.h"
#include "mcp/GoogleConnect.h"
#include "mcp/MCPManager.h"
#include "mcp/MCPTestServers.h"
#include "support/LoopbackServer.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsSwitch.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/GoogleSetupCard.h"
#include "ui/settings/panes/IntegrationsSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The integrations page over a real mcp.json: the memory reference server from npm and two
// whose programs do not exist.
class IntegrationsPage : public ::testing::Test {
protected:
    // The file is written and closed before the manager is made over its path and reloaded, so the
    // reload sees all three entries. %1 is filled with the path of the memory reference server.
    // One command holds markup, so the page's error text can be checked as plain text.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("mcp.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"mcpServers": {
  "memory": {"command": "node", "args": ["%1"]},
  "quebrado": {"command": "/nonexistent/<b>servidor</b>"},
  "uvx": {"command": "nolvea-uvx-ausente", "args": ["workspace-mcp"]}
}})")
                    .arg(test::referenceServer("memory"))
                    .toUtf8());
        f.close();
        manager = std::make_unique<MCPManager>(path);
        manager->reload();
    }
    void TearDown() override {
        // The null check matters because a failed ASSERT in SetUp returns before the manager is
        // made.
        if (manager) manager->stopAll();
    }

    // Returns the first row with this title that is visible within the page, so a hidden row with
    // the same title is passed over; returns null if there is none.
    SettingRow* row(QWidget& page, const QString& title) {
        for (auto* r : page.findChildren<SettingRow*>())
            if (r->title() == title && r->isVisibleTo(&page)) return r;
        return nullptr;
    }
    // Polls for up to 20 seconds, with events processed, until the row exists and its detail
    // starts with the prefix. It returns false on timeout, and callers turn that into a failed
    // ASSERT. The row is looked up again on each pass, so a row that appears only later is still
    // found.
    bool waitDetail(QWidget& page, const QString& title, const QString& prefix) {
        return QTest::qWaitFor(
            [&] {
                SettingRow* r = row(page, title);
                return r && r->detail() && r->detail()->startsWith(prefix);
            },
            20000);
    }
    // Reads the whole file as UTF-8, or returns an empty string when it cannot be opened.
    QString fileText() {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // dir owns the temporary folder and removes it with the fixture. path is mcp.json inside it.
    // manager is made in SetUp and stopped in TearDown.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<MCPManager> manager;
};

// Each row is waited for on its own because each server reports separately. The broken server's
// detail label must use plain text, so the markup in its command is shown as written and not
// rendered.
TEST_F(IntegrationsPage, ShowsEachServerWithItsStateToolsAndError) {
    IntegrationsSettings page(*manager, GoogleConnect::shared());
    ASSERT_TRUE(waitDetail(page, "memory", "Rodando · "));
    ASSERT_TRUE(waitDetail(page, "quebrado", "Falhou: "));
    EXPECT_EQ(row(page, "quebrado")->detailLabel()->textFormat(), Qt::PlainText);
    // A program that is not installed is named, in the page's language.
    ASSERT_TRUE(waitDetail(page, "uvx", "Falhou: "));
    EXPECT_EQ(*row(page, "uvx")->detail(), "Falhou: nolvea-uvx-ausente não está instalado");

    // Of the buttons in the memory row, the last one with this accessible name is taken as the
    // tools disclosure.
    QAbstractButton* more = nullptr;
    for (auto* b : row(page, "memory")->findChildren<QAbstractButton*>())
        if (b->accessibleName() == "Ver ferramentas") more = b;
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    // After the click the page lists memory as expanded, and a label naming one of the reference
    // server's tools must be visible. The visible texts are joined into the failure message.
    EXPECT_TRUE(page.expanded().contains("memory"));
    QStringList shown;
    for (auto* l : page.findChildren<QLabel*>())
        if (l->isVisibleTo(&page)) shown << l->text();
    EXPECT_TRUE(shown.contains("create_entities")) << shown.join(", ").toStdString();
}

// The file is checked right after the click with no wait, so the disabled flag must be written
// during the click. The row's Off state is then waited for, and the agent tools built from the
// manager must include none of this server's group.
TEST_F(IntegrationsPage, SwitchingAServerOffWritesTheFileAndReloads) {
    IntegrationsSettings page(*manager, GoogleConnect::shared());
    ASSERT_TRUE(waitDetail(page, "memory", "Rodando · "));
    auto* on = qobject_cast<SettingsSwitch*>(row(page, "memory")->findChild<SettingsSwitch*>());
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->isChecked());
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_TRUE(fileText().contains("\"disabled\"")) << fileText().toStdString();
    ASSERT_TRUE(waitDetail(page, "memory", "Desligado"));
    const std::vector<AgentTool> tools = mcpAgentTools(*manager);
    EXPECT_TRUE(std::none_of(tools.begin(), tools.end(), [](const AgentTool& t) {
        return t.group == QStringLiteral("MCP · memory");
    }));
}

// The first card lives in its own scope, so the second card has to read what was saved rather than
// share fields with the first. Save stays disabled until the account fields are filled. After
// saving, the manager holds a server named google and the button's text changes. Read back, the
// selection holds the toggled service together with drive, docs and sheets, which the test never
// toggled.
TEST_F(IntegrationsPage, TheGoogleCardWritesItsServerAndReadsItBack) {
    {
        GoogleSetupCard card(*manager, GoogleConnect::shared());
        card.show();
        EXPECT_FALSE(card.saveButton()->isEnabled());
        EXPECT_EQ(card.missingLabel()->text(), "Preencha sua conta Google");
        QTest::keyClicks(card.emailField(), "ana@gmail.com");
        QTest::keyClicks(card.clientIDField(), "123-abc.apps.googleusercontent.com");
        QTest::keyClicks(card.secretField(), "GOCSPX-1234567");
        card.toggleService("gmail");
        ASSERT_TRUE(card.saveButton()->isEnabled());
        QTest::mouseClick(card.saveButton(), Qt::LeftButton);
        ASSERT_NE(manager->server("google"), nullptr);
        EXPECT_EQ(card.saveButton()->text(), "Salvar alterações");
    }
    GoogleSetupCard again(*manager, GoogleConnect::shared());
    again.show();
    EXPECT_EQ(again.emailField()->text(), "ana@gmail.com");
    EXPECT_EQ(again.clientIDField()->text(), "123-abc.apps.googleusercontent.com");
    EXPECT_EQ(again.selected(), (QSet<QString>{"drive", "docs", "sheets", "gmail"}));
}

// A file that cannot be written is not opened; the page says why.
TEST(IntegrationsOpen, AnUnwritableFileShowsWhyItCannotOpen) {
    // An empty plain file is created where the folder of mcp.json would be, so no file can be made
    // under that path.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder of the file is a plain file: nothing can be written there, even as root.
    const QString blocker = dir.filePath("bloqueio");
    QFile plain(blocker);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    MCPManager manager(blocker + "/mcp.json");
    IntegrationsSettings page(manager, GoogleConnect::shared());
    page.show();
    // error starts as any label so that, when no label has the expected name, the ASSERT below
    // fails with a message instead of following a null pointer. The loop then picks the label with
    // that name.
    QLabel* error = page.findChild<QLabel*>();
    for (auto* l : page.findChildren<QLabel*>())
        if (l->accessibleName() == "Erro ao abrir o mcp.json") error = l;
    ASSERT_EQ(error->accessibleName(), "Erro ao abrir o mcp.json");
    // The error label is hidden until opening is tried. After the open button is clicked, it shows
    // the path that could not be written, and no file appears there.
    EXPECT_FALSE(error->isVisible());

    QAbstractButton* open = nullptr;
    for (auto* b : page.findChildren<QAbstractButton*>())
        if (b->text() == "Abrir mcp.json") open = b;
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Não foi possível gravar o arquivo " + blocker + "/mcp.json.");
    EXPECT_FALSE(QFile::exists(blocker + "/mcp.json"));
}

// Servers started through npx that npm could not fetch, one from a registry that has no such
// package and one from a registry that does not answer: each row tells why in Portuguese and
// where npm keeps its whole report, never npm's own English lines.
TEST(IntegrationsNpx, ANpmFailureIsToldInPortugueseWithWhereItsReportIs) {
    test::LoopbackServer registry; // no package here
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cache = dir.filePath("npm");
    // Builds one npx entry whose environment sends npm to the given registry and to a cache inside
    // the temporary folder, with no fetch retries and no update notice. Each failure is therefore
    // final at once, and npm's log lands under cache/_logs, which the row is expected to name.
    const auto server = [&](const QString& package, const QString& registryURL) {
        return QStringLiteral(R"({"command": "npx", "args": ["-y", "%1"], "env": {
      "npm_config_registry": "%2", "npm_config_cache": "%3", "npm_config_fetch_retries": "0",
      "npm_config_update_notifier": "false"}})")
            .arg(package, registryURL, cache);
    };
    const QString path = dir.filePath("mcp.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first server asks the loopback registry, which has no package. The second points at a
    // loopback address where nothing serves.
    f.write(QStringLiteral(R"({"mcpServers": {"ausente": %1, "sem-rede": %2}})")
                .arg(server("@nolvea-teste/servidor-ausente", registry.url("/")),
                     server("@nolvea-teste/servidor-sem-rede", "http://127.0.0.1:9/"))
                .toUtf8());
    f.close();
    MCPManager manager(path);
    manager.reload();
    IntegrationsSettings page(manager, GoogleConnect::shared());
    // Returns the detail of the first row with this title that has one, whether or not it is
    // visible, or an empty string when there is none.
    const auto detail = [&](const QString& title) -> QString {
        for (auto* r : page.findChildren<SettingRow*>())
            if (r->title() == title && r->detail()) return *r->detail();
        return {};
    };
    // Each case pairs a row title with the Portuguese reading expected after the dash in that
    // row's detail.
    const struct {
        const char* row;
        QString reading;
    } cases[] = {
        {"ausente", "O npm não encontrou o pacote @nolvea-teste/servidor-ausente"},
        {"sem-rede", "O npm não conseguiu acessar o registro de pacotes para baixar o pacote "
                     "@nolvea-teste/servidor-sem-rede; veja a conexão com a internet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // npm takes its time to start on a busy machine.
        ASSERT_TRUE(QTest::qWaitFor([&] { return detail(c.row).startsWith("Falhou: "); }, 120000))
            << detail(c.row).toStdString();
        const QString shown = detail(c.row);
        // The detail must hold the reading followed by npm's log folder inside the cache, and end
        // with the log file's name. npm's own error lines must never show through.
        EXPECT_TRUE(
            shown.contains(" — " + c.reading + " (registro completo em " + cache + "/_logs/"))
            << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(".log)")) << shown.toStdString();
        EXPECT_FALSE(shown.contains("npm error")) << shown.toStdString();
    }
    // At least one request reached the loopback registry, so the missing-package case failed on
    // the registry's answer.
    EXPECT_GE(registry.requests().size(), 1);
    // The page is grabbed at 680 pixels wide and its preferred height into the build's screenshots
    // folder. stopAll then ends the npx processes while the manager still exists.
    const QString shots = QStringLiteral(NOLVEA_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    page.resize(680, page.sizeHint().height());
    EXPECT_TRUE(page.grab().save(shots + QStringLiteral("/settings-integrations-npm-failure.png")));
    manager.stopAll();
}

} // namespace

/*
 * Checks how desktop entries' Exec lines become argument lists, and how the launcher picks and
 * starts applications for files, links and names, reporting a LaunchError with a Portuguese
 * message when none fits. Each fixture test gets a desktop fixture, a launcher and a small text
 * file under the test home; the applications it adds are recorded by the fixture, and waitForCall
 * returns the arguments one of them received. The tests that reveal a file take a lock per session
 * bus first, so that only one of them, across processes, deals with the file manager's bus name at
 * a time.
 */
#include "platform/LaunchError.h"
#include "platform/linux/DesktopApplications.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/XdgLauncher.h"
#include "support/Async.h"
#include "support/DesktopFixture.h"
#include "support/Missing.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace nolvea;

namespace {

// Traced from the cases: "%U" on "/tmp/a b.txt" gives one argument, the file URL with its space
// kept; "$HOME" and "'*'" pass through literally; "%i", "%d" and "%m" add nothing here; "%%"
// becomes "%"; an unclosed quote yields an empty list.
TEST(DesktopEntry, ExpandsExecWithoutAShell) {
    struct Case {
        QString exec;
        QStringList targets;
        QStringList argv;
    };
    const QList<Case> cases = {
        {"gedit %U", {"/tmp/a b.txt"}, {"gedit", "file:///tmp/a b.txt"}},
        {"gedit %F", {"/tmp/a", "/tmp/b"}, {"gedit", "/tmp/a", "/tmp/b"}},
        {"vlc --open=%f", {"/tmp/x"}, {"vlc", "--open=/tmp/x"}},
        {"app %u", {"https://x.org/?q=1"}, {"app", "https://x.org/?q=1"}},
        {"app %u", {}, {"app"}},
        {"\"/opt/my app/run\" \"$HOME\" '*' %i %%", {}, {"/opt/my app/run", "$HOME", "'*'", "%"}},
        {"sh -c \"echo \\\"hi\\\"\"", {}, {"sh", "-c", "echo \"hi\""}},
        {"app %d %m", {}, {"app"}},
        {"\"unclosed", {}, {}},
    };
    for (const auto& c : cases) {
        // A fresh entry for each case, so only its exec differs.
        DesktopEntry e;
        e.exec = c.exec;
        EXPECT_EQ(e.command(c.targets), c.argv) << c.exec.toStdString();
    }
}

class XdgLauncherTest : public ::testing::Test {
protected:
    test::DesktopFixture desktop;
    XdgLauncher launcher;
    QString docs = test::home() + "/Documentos";

    void SetUp() override {
        QDir().mkpath(docs);
        QFile f(docs + "/nota.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("oi\n");
    }

    // Returns the LaunchError's message, or "no error" when fn returns normally, so a mismatch
    // shows which happened; other exceptions pass through.
    template <typename F> QString launchError(F&& fn) {
        try {
            fn();
        } catch (const LaunchError& e) {
            return e.message();
        }
        return "no error";
    }
};

TEST_F(XdgLauncherTest, OpensAFileWithTheDefaultApplication) {
    desktop.addApp("declares.desktop", "Declara", "%1 %f", {"MimeType=text/plain;"});
    desktop.addApp("editor.desktop", "Editor", "%1 %F", {"MimeType=text/plain;"});
    // The default list names a missing entry first, so the launcher has to pass over it to
    // editor.desktop, while declares.desktop, which also declares text/plain, must never run.
    desktop.setDefault("text/plain", "missing.desktop;editor.desktop;");
    launcher.openFile(docs + "/nota.txt");
    EXPECT_EQ(desktop.waitForCall("editor.desktop"), QStringList{docs + "/nota.txt"});
    EXPECT_FALSE(QFile::exists(desktop.callsOf("declares.desktop")));
}

TEST_F(XdgLauncherTest, FallsBackToDeclaredAndParentTypes) {
    // No default: an application that declares a parent type (text/plain for C source).
    desktop.addApp("plain.desktop", "Texto", "%1 %u", {"MimeType=text/plain;"});
    QFile src(docs + "/main.c");
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write("int main(){}\n");
    src.close();
    launcher.openFile(docs + "/main.c");
    // The entry's Exec uses %u, so it gets the file as a URL rather than a path.
    EXPECT_EQ(desktop.waitForCall("plain.desktop"),
              QStringList{QUrl::fromLocalFile(docs + "/main.c").toString()});
}

TEST_F(XdgLauncherTest, ReportsWhenNothingOpens) {
    // Declared, but its program is gone: it does not count.
    desktop.addApp("gone.desktop", "Sumiu", "/nonexistent/bin %f", {"MimeType=text/plain;"});
    // An entry whose TryExec names a missing file is left out as well.
    desktop.addApp("tried.desktop", "Testado", "%1 %f",
                   {"MimeType=text/plain;", "TryExec=/nonexistent/check"});
    EXPECT_EQ(launchError([&] { launcher.openFile(docs + "/nota.txt"); }),
              "Nenhum app está configurado para abrir \"nota.txt\" (text/plain).");
    EXPECT_EQ(launchError([&] { launcher.openURL(QUrl("https://example.org")); }),
              "Nenhum navegador está configurado para abrir o link.");
    EXPECT_EQ(launchError([&] { launcher.openURL(QUrl("mailto:a@b.org")); }),
              "Nenhum app de e-mail está configurado para abrir o link.");
    // openApplication returns a task, so its error only comes out when the task is awaited.
    EXPECT_EQ(launchError([&] { test::await(launcher.openApplication("Planilhas")); }),
              "Nenhum app chamado \"Planilhas\" está instalado.");
}

TEST_F(XdgLauncherTest, OpensAddressesWithTheirSchemeHandler) {
    desktop.addApp("browser.desktop", "Navegador", "%1 %u", {"MimeType=text/html;"});
    desktop.addApp("mail.desktop", "Correio", "%1 %u", {"MimeType=x-scheme-handler/mailto;"});
    // The escapes in the query must reach the application as given: "c%2B%2B" stays encoded.
    launcher.openURL(QUrl("https://example.org/a?q=c%2B%2B"));
    EXPECT_EQ(desktop.waitForCall("browser.desktop"),
              QStringList{"https://example.org/a?q=c%2B%2B"});
    launcher.openURL(QUrl("mailto:ana@example.org"));
    EXPECT_EQ(desktop.waitForCall("mail.desktop"), QStringList{"mailto:ana@example.org"});
}

TEST_F(XdgLauncherTest, FindsApplicationsByTheNamesPeopleUse) {
    desktop.addApp("org.example.Music.desktop", "Music", "%1 music",
                   {"Name[pt_BR]=Música", "GenericName=Tocador"});
    // This NoDisplay entry carries the same name as Music's translation, yet "musica" must still
    // resolve to org.example.Music.desktop; the Hidden entry must not be found at all.
    desktop.addApp("helper.desktop", "Música", "%1 helper", {"NoDisplay=true"});
    desktop.addApp("hidden.desktop", "Calc", "%1 hidden", {"Hidden=true"});
    const struct {
        QString name;
        QString id; // empty: none
    } cases[] = {
        {"musica", "org.example.Music.desktop"}, // localized name, no accent, any case
        {"MUSIC", "org.example.Music.desktop"},  // the untranslated name
        {"org.example.Music", "org.example.Music.desktop"},
        {"Music.desktop", "org.example.Music.desktop"},
        {"tocador", "org.example.Music.desktop"},
        {"Calc", ""},
    };
    for (const auto& c : cases) {
        // A new DesktopApplications for each case.
        const auto found = DesktopApplications().find(c.name);
        EXPECT_EQ(found ? found->id : QString(), c.id) << c.name.toStdString();
    }
    test::await(launcher.openApplication("Música"));
    EXPECT_EQ(desktop.waitForCall("org.example.Music.desktop"), QStringList{"music"});
}

// The session bus is the whole run's, and a test beside this one may be answering for the file
// manager there: the tests that meet its name take turns, across processes, on one bus.
class FileManagerTurn {
public:
    FileManagerTurn() {
        // The first 16 hex digits of the SHA-1 of the bus address: runs on one bus share a lock
        // file, runs on different buses do not wait for each other.
        const QByteArray bus =
            QCryptographicHash::hash(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QCryptographicHash::Sha1)
                .toHex()
                .left(16);
        const QByteArray path =
            QFile::encodeName(QDir::tempPath()) + "/nolvea-test-file-manager-" + bus + ".lock";
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // flock waits until no other process holds the lock; if it fails the descriptor is closed
        // and held() reports false.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileManagerTurn() {
        // Closing the descriptor releases the flock.
        if (m_fd >= 0) ::close(m_fd); // and the turn with it
    }
    // A copy would hold the same descriptor and close it a second time.
    FileManagerTurn(const FileManagerTurn&) = delete;
    FileManagerTurn& operator=(const FileManagerTurn&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// No peer answers for the file manager here, so the launcher falls back to the inode/directory
// handler and passes it the folder holding the file, not the file itself.
TEST_F(XdgLauncherTest, RevealsInTheFolderWhenNoFileManagerAnswers) {
    const FileManagerTurn turn;
    ASSERT_TRUE(turn.held());
    desktop.addApp("files.desktop", "Arquivos", "%1 %f", {"MimeType=inode/directory;"});
    test::await(launcher.revealFile(docs + "/nota.txt"));
    EXPECT_EQ(desktop.waitForCall("files.desktop"), QStringList{docs});
}

// A file manager on the session bus, on a connection of its own served by this thread's
// event loop: it can answer only while that loop runs.
class FileManagerPeer final : public QDBusVirtualObject {
public:
    static constexpr auto kName = "nolvea-file-manager";
    QList<QStringList> shown;

    FileManagerPeer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName)) {
        m_bus->registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), this);
        // Fails when another connection already owns the name; isRegistered lets the test stop
        // there.
        m_registered = m_bus->registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    // The name and object are released before the connection is dropped and disconnected by its
    // name.
    ~FileManagerPeer() override {
        m_bus->unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        m_bus->unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        m_bus.reset();
        QDBusConnection::disconnectFromBus(kName);
    }
    bool isRegistered() const { return m_registered; }

    QString introspect(const QString&) const override { return {}; }
    // Only ShowItems is answered: its first argument is kept as a string list and an empty reply
    // is sent so the caller's call completes; any other member returns false and stays unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("ShowItems")) return false;
        shown << message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }

private:
    // Optional so the destructor can drop this copy before disconnecting by name.
    std::optional<QDBusConnection> m_bus;
    bool m_registered = false;
};

// The task's end, with `*ended` set once it is there.
QCoro::Task<> noting(QCoro::Task<> task, bool* ended) {
    // Awaits the task to its end; only then does the flag get set.
    co_await std::move(task);
    *ended = true;
}

// The file manager shows the item; the event loop runs while it is asked.
TEST_F(XdgLauncherTest, RevealsThroughTheFileManagerWhileTheLoopRuns) {
    if (!QDBusConnection::sessionBus().isConnected()) NOLVEA_MISSING("a session bus");
    const FileManagerTurn turn;
    ASSERT_TRUE(turn.held());
    FileManagerPeer fileManager;
    ASSERT_TRUE(fileManager.isRegistered());
    bool ended = false, ranWhilePending = false;
    // A zero-delay timer fires only when the event loop runs, so ranWhilePending is true only if
    // the loop ran before the reveal ended.
    QTimer::singleShot(0, [&] { ranWhilePending = !ended; });
    test::await(noting(launcher.revealFile(docs + "/nota.txt"), &ended));
    EXPECT_TRUE(ranWhilePending);
    // The file manager got the file's URL as the one item to show.
    EXPECT_EQ(fileManager.shown,
              QList<QStringList>{{QUrl::fromLocalFile(docs + "/nota.txt").toString()}});
}

} // namespace

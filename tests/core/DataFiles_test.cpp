// The files the program keeps in its folders, as a person or another program may leave them.
#include "core/AgentLog.h"
#include "core/HistoryEntry.h"
#include "core/HistoryStore.h"
#include "core/SecretStore.h"
#include "core/UserDefaults.h"
#include "mcp/MCPManager.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace nolvea;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What was moved aside beside `path`: "<name>.bad-<stamp>".
QStringList asideOf(const QString& path) {
    const QFileInfo info(path);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + ".bad-*"}, QDir::Files | QDir::System | QDir::Hidden);
}

// A link placed at one of the program's files, pointing out of its folder, is never written
// through, whether it was there at the start or came while the program ran: the file is
// written in its own folder and the link replaced, or the link is kept aside. Whatever it
// points to stays as it was.
TEST(DataFiles, NoFileIsWrittenThroughALinkAtItsPath) {
    // Each opens its store at the path and gives back one write to it.
    using Writer = std::function<void()>;
    const struct {
        const char* what;
        QString name;
        std::function<Writer(const QString& path)> open;
    } stores[] = {
        {"settings", "Nolvea.conf",
         [](const QString& path) -> Writer {
             auto defaults = std::make_shared<UserDefaults>(path);
             return [defaults] {
                 defaults->set("voiceEngine", "neural");
                 defaults->sync();
             };
         }},
        {"history", "history.json",
         [](const QString& path) -> Writer {
             auto history = std::make_shared<HistoryStore>(path);
             return [history] {
                 history->add(
                     HistoryEntry::make(HistoryEntry::Kind::dictation, "Editor", "oi", "Oi"));
                 history->flush();
             };
         }},
        {"agent log", "agent.log",
         [](const QString& path) -> Writer {
             auto log = std::make_shared<AgentLog>(path);
             return [log] {
                 log->append("pedido");
                 log->flush();
             };
         }},
        {"secrets", "segredos.json",
         [](const QString& path) -> Writer {
             auto defaults = std::make_shared<UserDefaults>(path + ".conf");
             auto secrets = std::make_shared<SecretStore>(path, *defaults, nullptr);
             return [defaults, secrets] { EXPECT_FALSE(secrets->write("sk-1", "apikey.openAI")); };
         }},
    };
    const QByteArray theirs = "[General]\nalheio=1\n";
    int n = 0;
    for (const auto& store : stores)
        for (const bool later : {false, true}) {
            SCOPED_TRACE(std::string(store.what) + (later ? ", placed while running" : ""));
            const QString folder = test::home() + QStringLiteral("/dados-%1").arg(++n);
            const QString outside = test::home() + QStringLiteral("/fora-%1/alvo").arg(n);
            const QString path = folder + '/' + store.name;
            write(outside, theirs);
            ASSERT_TRUE(QDir().mkpath(folder));
            if (!later) ASSERT_TRUE(QFile::link(outside, path));
            const Writer writeOnce = store.open(path);
            writeOnce();
            if (later) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QFile::link(outside, path));
                writeOnce();
            }
            EXPECT_EQ(readAll(outside), theirs);
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
}

// A settings file past any sane size (written by something else, or damaged) is kept aside as
// it is, and the program starts with its defaults: reading it would take seconds and the
// memory of its size. One just inside the bound is read as ever.
TEST(DataFiles, ASettingsFileTooLargeToBeSaneIsKeptAside) {
    const qint64 bound = UserDefaults::maxFileBytes;
    const QByteArray head = "[General]\nvoiceEngine=neural\n";
    const struct {
        const char* what;
        qint64 size;
        bool read;
    } cases[] = {
        {"at the bound", bound, true},
        {"a byte past it", bound + 1, false},
        {"100 MB", 100 << 20, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::home() + QStringLiteral("/grande-%1/Nolvea.conf").arg(++n);
        const QByteArray bytes = head + QByteArray(c.size - head.size() - 1, ';') + '\n';
        write(path, bytes);
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.string("voiceEngine"),
                  c.read ? std::optional<QString>("neural") : std::nullopt);
        if (c.read) {
            EXPECT_TRUE(asideOf(path).isEmpty());
            continue;
        }
        ASSERT_EQ(asideOf(path).size(), 1);
        EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath() + '/' + asideOf(path)[0]).size(),
                  c.size);
        defaults.set("voiceEngine", "system");
        defaults.sync();
        EXPECT_LT(QFileInfo(path).size(), 1024);
        EXPECT_EQ(UserDefaults(path).string("voiceEngine"), std::optional<QString>("system"));
    }
}

bool isPipe(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Each of the program's files that is written whole through a temporary file, with what opens
// it as the program's start does.
struct Store {
    const char* what;
    QString name;
    std::function<void(const QString& path)> open;
};

const Store kWrittenWhole[] = {
    {"settings", "Nolvea.conf", [](const QString& path) { UserDefaults defaults(path); }},
    {"secrets", "segredos.json",
     [](const QString& path) {
         UserDefaults defaults(path + ".conf");
         SecretStore(path, defaults, nullptr).read("apikey.openAI");
     }},
    {"agent log", "agent.log", [](const QString& path) { AgentLog log(path); }},
    {"integrations", "mcp.json", [](const QString& path) { MCPManager manager(path); }},
};

// A kill during a write leaves its temporary file ("." + name + six letters) for good unless
// the next start removes it; files of any other name stay.
TEST(DataFiles, AtStartWhatACutWriteLeftGoesAndNothingElse) {
    int n = 0;
    for (const Store& store : kWrittenWhole) {
        SCOPED_TRACE(store.what);
        const QString folder = test::home() + QStringLiteral("/restos-%1").arg(++n);
        const QString left = folder + "/." + store.name + ".a1B2c3";
        const QStringList others = {folder + "/." + store.name + ".a1B2c3d",
                                    folder + "/" + store.name + ".a1B2c3"};
        for (const QString& file : QStringList{left} + others)
            write(file, QByteArray(4096, '['));
        store.open(folder + '/' + store.name);
        EXPECT_FALSE(QFile::exists(left));
        for (const QString& file : others)
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    }
}

// A named pipe at a file's path holds a plain open() for good. Each store goes on without
// waiting on it, and it goes aside before the first write.
TEST(DataFiles, NoStoreWaitsOnAPipeAtItsPath) {
    using Use = std::function<void(const QString& path)>;
    const struct {
        const char* what;
        QString name;
        Use use;
    } stores[] = {
        {"settings", "Nolvea.conf",
         [](const QString& path) {
             UserDefaults defaults(path);
             defaults.registerDefaults({{"voiceEngine", "system"}});
             EXPECT_EQ(defaults.string("voiceEngine"), std::optional<QString>("system"));
             defaults.set("voiceEngine", "neural");
             defaults.sync();
         }},
        {"settings, placed while running", "Nolvea.conf",
         [](const QString& path) {
             QFile::rename(path, path + ".cano");
             UserDefaults defaults(path);
             QFile::rename(path + ".cano", path);
             defaults.set("voiceEngine", "neural");
             defaults.sync();
             EXPECT_EQ(defaults.data("voiceEngine"), std::optional<QByteArray>("neural"));
         }},
        {"secrets", "segredos.json",
         [](const QString& path) {
             UserDefaults defaults(path + ".conf");
             SecretStore secrets(path, defaults, nullptr);
             EXPECT_EQ(secrets.read("apikey.openAI"), QString());
             EXPECT_FALSE(secrets.write("sk-1", "apikey.openAI"));
         }},
        {"agent log", "agent.log",
         [](const QString& path) {
             AgentLog log(path);
             log.append("pedido");
             log.flush();
         }},
        {"integrations", "mcp.json",
         [](const QString& path) {
             MCPManager manager(path);
             manager.reload();
             ASSERT_TRUE(manager.configError().has_value());
             EXPECT_TRUE(manager.configError()->message().contains("não é um arquivo comum"))
                 << manager.configError()->message().toStdString();
             manager.reload(); // a fresh file takes the path
             EXPECT_FALSE(manager.configError().has_value());
         }},
    };
    int n = 0;
    for (const auto& store : stores) {
        SCOPED_TRACE(store.what);
        const QString folder = test::home() + QStringLiteral("/tubos-%1").arg(++n);
        const QString path = folder + '/' + store.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        store.use(path);
        EXPECT_FALSE(isPipe(path));
        EXPECT_TRUE(QFileInfo(path).isFile());
        const QStringList aside = QDir(folder).entryList(
            {store.name + ".bad-*", store.name + ".descartado"}, QDir::Files | QDir::System);
        EXPECT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
    }
}

} // namespace

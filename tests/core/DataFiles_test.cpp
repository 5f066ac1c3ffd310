// The files the program keeps in its folders, as a person or another program may leave them.
#include "core/AgentLog.h"
#include "core/HistoryEntry.h"
#include "core/HistoryStore.h"
#include "core/SecretStore.h"
#include "core/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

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

} // namespace

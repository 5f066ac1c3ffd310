/*
 * Checks HistoryStore, which keeps the newest 300 entries, newest first, as a JSON array in one
 * file. Each test adds through a store, calls flush(), then reads the file back as raw JSON or
 * through a fresh store; the fixture pins the clock so dates are known. Bad, oversized or pipe
 * files start an empty list and are moved aside as "history.json.bad-*" at the first save,
 * leftovers of cut writes go when a store opens, and a file unreadable only for the moment is read
 * again before the next save.
 */
#include "core/HistoryStore.h"
#include "support/Clock.h"
#include "support/NoFreeDescriptors.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

using namespace nolvea;

namespace {

class HistoryStoreTest : public ::testing::Test {
protected:
    QString dir = test::home() + "/history";
    QString path = dir + "/history.json";
    // The 750 ms let the save test show that dates come back cut to whole seconds.
    ManualClock clock{QDateTime(QDate(2026, 12, 9), QTime(8, 18, 30, 750), Qt::UTC)};

    void SetUp() override { Clock::install(&clock); }
    void TearDown() override { Clock::install(nullptr); }

    // The output is the transcript in upper case, so the two fields can be told apart after a
    // reload.
    static HistoryEntry entry(const QString& transcript,
                              HistoryEntry::Kind kind = HistoryEntry::Kind::dictation) {
        return HistoryEntry::make(kind, "Editor", transcript, transcript.toUpper());
    }
    // A second store reads the file from disk, so what it returns is what flush() wrote.
    QList<HistoryEntry> reloaded() {
        HistoryStore again(path);
        return again.entries();
    }
    // A missing or unparsable file gives a default JSONValue.
    JSONValue file() {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return JSONValue::parse(f.readAll()).value_or(JSONValue());
    }
    void writeFile(const QByteArray& bytes) {
        QDir().mkpath(dir);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(HistoryStoreTest, KeepsTheNewest300NewestFirst) {
    HistoryStore store(path);
    // 301 entries against a capacity of 300: the oldest, "1", is dropped.
    for (int i = 1; i <= 301; ++i)
        store.add(entry(QString::number(i)));
    ASSERT_EQ(store.entries().size(), 300);
    EXPECT_EQ(store.entries().first().transcript, "301");
    EXPECT_EQ(store.entries().last().transcript, "2");
    store.flush();
    // The reload gives the same 300 in the same order.
    const auto back = reloaded();
    ASSERT_EQ(back.size(), 300);
    EXPECT_EQ(back.first().transcript, "301");
    EXPECT_EQ(back.last().transcript, "2");
}

TEST_F(HistoryStoreTest, SavesTheFileFormatAndComesBackInWholeSeconds) {
    HistoryStore store(path);
    const HistoryEntry e = entry("olá / mundo", HistoryEntry::Kind::agent);
    store.add(e);
    store.flush();
    const JSONValue saved = file();
    ASSERT_EQ(saved.asArray().size(), 1u);
    const JSONValue& obj = saved.asArray()[0];
    // Six keys: id, date, kind, appName, transcript and output; pasted is left out while true.
    EXPECT_EQ(obj.asObject().size(), 6u);
    // 08:18:30.750 is written as 08:18:30Z, in whole seconds.
    EXPECT_EQ(obj["date"]->asString(), "2026-12-09T08:18:30Z");
    EXPECT_EQ(obj["kind"]->asString(), "agent");
    // The id is written in upper case without braces.
    EXPECT_EQ(obj["id"]->asString(), e.id.toString(QUuid::WithoutBraces).toUpper());
    const auto back = reloaded();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].id, e.id);
    EXPECT_EQ(back[0].date, QDateTime(QDate(2026, 12, 9), QTime(8, 18, 30), Qt::UTC));
    EXPECT_EQ(back[0].transcript, "olá / mundo");
    EXPECT_EQ(back[0].output, "OLÁ / MUNDO");
    // pasted comes back true although no key was written for it.
    EXPECT_TRUE(back[0].pasted);
}

// A dictation left on the clipboard says so in a seventh key, written only for it.
TEST_F(HistoryStoreTest, ADictationNotPastedIsKeptAsNotPasted) {
    HistoryStore store(path);
    HistoryEntry e = entry("ditado");
    e.pasted = false;
    store.add(e);
    store.flush();
    const JSONValue saved = file();
    ASSERT_EQ(saved.asArray().size(), 1u);
    const JSONValue& obj = saved.asArray()[0];
    EXPECT_EQ(obj.asObject().size(), 7u);
    EXPECT_EQ(obj["pasted"], JSONValue(false));
    // Reloaded, the false is kept and the id is the same.
    const auto back = reloaded();
    ASSERT_EQ(back.size(), 1);
    EXPECT_FALSE(back[0].pasted);
    EXPECT_EQ(back[0].id, e.id);
}

TEST_F(HistoryStoreTest, RemoveAndClearRewriteTheFile) {
    HistoryStore store(path);
    const HistoryEntry a = entry("a"), b = entry("b");
    store.add(a);
    store.add(b);
    QSignalSpy spy(&store, &HistoryStore::entriesChanged);
    // An entry never added matches none, so the list is unchanged and entriesChanged stays silent.
    store.remove(entry("not there"));
    EXPECT_EQ(spy.count(), 0);
    store.flush();
    EXPECT_EQ(reloaded().size(), 2);
    store.remove(a);
    EXPECT_EQ(spy.count(), 1);
    store.flush();
    ASSERT_EQ(reloaded().size(), 1);
    EXPECT_EQ(reloaded()[0].id, b.id);
    store.clear();
    store.flush();
    // After clear() the file holds an empty array, not nothing.
    EXPECT_EQ(file(), JSONValue(JSONValue::Array{}));
    EXPECT_TRUE(reloaded().isEmpty());
}

TEST_F(HistoryStoreTest, AnUnreadableHistoryStartsEmptyAndIsKeptAside) {
    const QByteArray valid =
        R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":"2026-12-09T08:18:30Z","kind":"dictation","appName":"a","transcript":"t","output":"o"})";
    QByteArray badKind = valid;
    badKind.replace("\"dictation\"", "\"poem\"");
    QByteArray missingKey = valid;
    missingKey.replace(R"(,"output":"o")", "");
    QByteArray textPasted = valid;
    textPasted.replace(R"(,"output":"o")", R"(,"output":"o","pasted":"no")");
    // Each is rejected whole: an unknown kind, a missing key, an object instead of an array,
    // cut-off JSON, one bad entry after a good one, and pasted as text rather than a boolean.
    const QList<QByteArray> cases = {"[" + badKind + "]",
                                     "[" + missingKey + "]",
                                     "{}",
                                     "[1",
                                     "[" + valid + "," + badKind + "]",
                                     "[" + textPasted + "]"};
    for (const QByteArray& content : cases) {
        // Clearing the folder first leaves each case's aside file the only one.
        QDir(dir).removeRecursively();
        writeFile(content);
        HistoryStore store(path);
        EXPECT_TRUE(store.entries().isEmpty()) << content.constData();
        store.add(entry("new"));
        store.add(entry("newer"));
        store.flush();
        const QStringList aside = QDir(dir).entryList({"history.json.bad-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << content.constData();
        QFile kept(dir + "/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The kept file is byte for byte what was there.
        EXPECT_EQ(kept.readAll(), content);
        EXPECT_EQ(reloaded().size(), 2);
    }
    QDir(dir).removeRecursively();
    // The valid entry alone loads, so each rejection above came from its own change.
    writeFile("[" + valid + "]");
    EXPECT_EQ(reloaded().size(), 1);
}

// Nothing past what the program could have written is read (a 120 MB file of another program
// took a minute and 870 MB), and a pipe in the file's place is never waited on: either starts
// empty, and is kept aside whole at the first save.
TEST_F(HistoryStoreTest, AFileTooLargeOrNoFileAtAllIsKeptAsideUnread) {
    const QByteArray one =
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","date":"2026-12-09T08:18:30Z","kind":"dictation","appName":"a","transcript":"t","output":"o"}])";
    const qint64 bound = HistoryStore::kMaxFileBytes;
    const struct {
        const char* what;
        qint64 size; // a valid history padded to this size; 0 for a pipe
        bool read;
    } cases[] = {
        {"at the bound", bound, true},
        {"a byte past it", bound + 1, false},
        {"a pipe", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir).removeRecursively();
        if (c.size > 0) {
            // Spaces after the array keep the file valid JSON at any size.
            writeFile(one + QByteArray(c.size - one.size(), ' '));
        } else {
            QDir().mkpath(dir);
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        HistoryStore store(path);
        EXPECT_EQ(store.entries().size(), c.read ? 1 : 0);
        store.add(entry("novo"));
        store.flush();
        // QDir::System is needed to list the pipe once it is moved aside.
        const QStringList aside =
            QDir(dir).entryList({"history.json.bad-*"}, QDir::Files | QDir::System);
        if (c.read) {
            EXPECT_TRUE(aside.isEmpty());
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        const QString kept = dir + "/" + aside.first();
        // The pipe, moved aside, is still no regular file.
        if (c.size > 0)
            EXPECT_EQ(QFileInfo(kept).size(), c.size);
        else
            EXPECT_FALSE(QFileInfo(kept).isFile());
        // The new file in the path's place holds only the new entry.
        ASSERT_EQ(reloaded().size(), 1);
        EXPECT_EQ(reloaded().first().transcript, "novo");
    }
}

TEST_F(HistoryStoreTest, QuickChangesEndWithTheNewestListOnDisk) {
    HistoryStore store(path);
    for (int i = 0; i < 200; ++i)
        store.add(entry(QString::number(i)));
    // Removes the newest, "199", straight after 200 adds; flush() must write the list as it stands
    // last.
    store.remove(store.entries().first());
    store.flush();
    const auto back = reloaded();
    ASSERT_EQ(back.size(), 199);
    // The newest left is "198".
    EXPECT_EQ(back.first().transcript, "198");
}

TEST_F(HistoryStoreTest, AtStartRemovesWhatInterruptedWritesLeftAndNothingElse) {
    {
        HistoryStore store(path);
        store.add(entry("guardado"));
        store.flush();
    }
    // Only "." + "history.json." + exactly six letters or digits is a leftover: five or seven
    // characters, a hyphen, no leading dot, a wrong separator, another file's name and an aside
    // file all stay.
    const struct {
        const char* name;
        bool stays;
    } files[] = {
        {".history.json.a1B2c3", false},
        {".history.json.ZZZZZZ", false},
        {".history.json.a1B2c", true},   // five letters
        {".history.json.a1B2c3d", true}, // seven
        {".history.json.a1-2c3", true},
        {"history.json.a1B2c3", true},
        {".history.jsonXa1B2c3", true},
        {".agent.log.a1B2c3", true}, // another file's
        {"history.json.bad-20261209T081830Z", true},
    };
    for (const auto& f : files) {
        QFile file(dir + "/" + f.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '['));
    }
    // Opening the store runs the cleanup.
    const QList<HistoryEntry> back = reloaded();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back.first().transcript, "guardado");
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(dir + "/" + f.name), f.stays) << f.name;
}

// A history that cannot be read for now (no descriptor left) is neither set aside nor written
// over: it is read again before the next save, and what was added meanwhile goes before it.
TEST_F(HistoryStoreTest, AHistoryUnreadableForNowIsReadAgainNeverReplaced) {
    {
        HistoryStore first(path);
        first.add(entry("antigo"));
        first.flush();
    }
    std::optional<HistoryStore> store;
    {
        // No file descriptor is free while the store is built, so it cannot open the file.
        const test::NoFreeDescriptors exhausted;
        store.emplace(path);
    }
    // Unreadable for now is not bad: the store starts empty and sets nothing aside.
    EXPECT_TRUE(store->entries().isEmpty());
    store->add(entry("novo"));
    store->flush();
    // flush() read the old file again, so the old entry is back, after the new one.
    ASSERT_EQ(store->entries().size(), 2);
    EXPECT_EQ(store->entries()[0].transcript, "novo");
    EXPECT_EQ(store->entries()[1].transcript, "antigo");
    EXPECT_EQ(reloaded().size(), 2);
    EXPECT_TRUE(QDir(dir).entryList({"history.json.bad-*"}, QDir::Files | QDir::System).isEmpty());
}

// A file just under the size cap but of tens of thousands of small entries (another program's)
// gives its newest 300, in order, and the next save keeps just those.
TEST_F(HistoryStoreTest, AFileOfManySmallEntriesGivesItsNewest300) {
    {
        HistoryStore one(path);
        one.add(entry("modelo"));
        one.flush();
    }
    const QByteArray item = file().asArray().front().compactBytes();
    // As many as fit under the cap.
    QByteArray all = "[";
    int count = 0;
    for (;; ++count) {
        const QByteArray next = QByteArray(item).replace("modelo", QByteArray::number(count));
        // The 2 leaves room for a comma and the closing bracket, so the file stays within
        // kMaxFileBytes.
        if (all.size() + next.size() + 2 > HistoryStore::kMaxFileBytes) break;
        if (count) all += ',';
        all += next;
    }
    all += ']';
    ASSERT_GT(count, 100000);
    writeFile(all);
    HistoryStore store(path);
    ASSERT_EQ(store.entries().size(), HistoryStore::kCapacity);
    // The file lists entries newest first, so its first 300, "0" to "299", are the ones kept.
    EXPECT_EQ(store.entries().first().transcript, "0");
    EXPECT_EQ(store.entries().last().transcript, "299");
    store.add(entry("novo"));
    store.flush();
    const auto back = reloaded();
    ASSERT_EQ(back.size(), HistoryStore::kCapacity);
    EXPECT_EQ(back.first().transcript, "novo");
    // The added entry pushes out "299", the 300th.
    EXPECT_EQ(back.last().transcript, "298");
}

TEST_F(HistoryStoreTest, CountsWordsOfTranscriptsOnly) {
    HistoryStore store(path);
    // Four words: runs of spaces, a line feed and a no-break space all separate; the app name and
    // output are not counted.
    store.add(HistoryEntry::make(HistoryEntry::Kind::dictation, "App Name",
                                 "  um   dois\ntrês\u00A0quatro  ", "x y z"));
    store.add(HistoryEntry::make(HistoryEntry::Kind::agent, "x", "", "answer"));
    // An empty or whitespace-only transcript adds no words.
    store.add(HistoryEntry::make(HistoryEntry::Kind::edit, "x", "\t\n", "answer"));
    EXPECT_EQ(store.totalWords(), 4);
}

} // namespace

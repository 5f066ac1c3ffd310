/*
 * Exercises a store that keeps named secrets as a JSON object of strings in a file with mode 0600,
 * reads them without waiting, and copies keys found in an older keychain into the file through
 * migrateLegacy. The fixture hands each store a coroutine that records every key it is asked for
 * and, when answerLater is set, suspends until the test resolves the matching promise. Migrated
 * keys are marked in UserDefaults under SecretStore::kMigratedKey, so a second store on the same
 * files skips them. Other tests cover concurrent callers, unreadable or unwritable files, and
 * writes made while a migration waits.
 */
#include "core/SecretStore.h"
#include "core/UserDefaults.h"
#include "support/Async.h"
#include "support/NoFreeDescriptors.h"
#include "support/Promise.h"
#include "support/TestEnvironment.h"
#include "support/json/JSONValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>

using namespace nolvea;

namespace {

class SecretStoreTest : public ::testing::Test {
protected:
    QString dir = test::home() + "/secrets";
    QString path = dir + "/segredos.json";
    UserDefaults defaults{dir + "/Nolvea.conf"};
    QMap<QString, QString> keychain;
    QStringList asked;
    bool answerLater = false; // the keyring answers when the test resolves `answers`
    std::vector<Promise<>> answers;
    // Declared after the members its callback captures, so they are constructed before the store
    // is made.
    std::unique_ptr<SecretStore> store = make();

    std::unique_ptr<SecretStore> make() {
        return std::make_unique<SecretStore>(path, defaults,
                                             [this](QString key) -> QCoro::Task<QString> {
                                                 asked.append(key);
                                                 if (answerLater) {
                                                     answers.emplace_back();
                                                     // Each keychain answer waits on its own promise, so
                                                     // a test can hold a migration halfway and act on the
                                                     // store meanwhile.
                                                     co_await Promise<>(answers.back());
                                                 }
                                                 co_return keychain.value(key);
                                             });
    }
    // Drives the migration to completion before returning, so tests can check its effects
    // synchronously.
    void migrate(const QStringList& keys) { test::await(store->migrateLegacy(keys)); }
    JSONValue file() const {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        // A missing or unparsable file yields an empty JSONValue, which no expected object equals.
        return JSONValue::parse(f.readAll()).value_or(JSONValue());
    }
    static int mode(const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        // Keeps only the permission bits; 0600 means read and write for the owner alone.
        return st.st_mode & 0777;
    }
};

TEST_F(SecretStoreTest, WritesAPrivateObjectOfStrings) {
    store->write("sk-1", "apikey.openAI");
    store->write("sk-2", "apikey.groq");
    EXPECT_EQ(file(), JSONValue::object({{"apikey.openAI", "sk-1"}, {"apikey.groq", "sk-2"}}));
    EXPECT_EQ(mode(path), 0600);
    // A second store on the same path can only get "sk-2" by reading the file.
    EXPECT_EQ(make()->read("apikey.groq"), "sk-2");
}

TEST_F(SecretStoreTest, AnEmptyValueDeletesTheKeyAndTheKeychainIsNotAsked) {
    keychain["apikey.openAI"] = "old";
    store->write("sk-1", "apikey.openAI");
    store->write("", "apikey.openAI");
    EXPECT_EQ(file(), JSONValue(JSONValue::Object{}));
    EXPECT_EQ(store->read("apikey.openAI"), "");
    // The keychain still holds "old", yet a key cleared by a write is not looked up, and the empty
    // value survives a fresh store.
    migrate({"apikey.openAI"});
    EXPECT_EQ(store->read("apikey.openAI"), "");
    EXPECT_EQ(make()->read("apikey.openAI"), "");
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SecretStoreTest, AMissingKeyIsLookedUpOnceAndTheFileIsLeftAlone) {
    EXPECT_EQ(store->read("apikey.groq"), "");
    EXPECT_TRUE(asked.isEmpty()) << "a read never waits for the keyring";
    migrate({"apikey.groq"});
    migrate({"apikey.groq"});
    store = make();
    // Two migrations on one store and one on a new store ask only once, because the marker in
    // defaults outlives the store.
    migrate({"apikey.groq"});
    EXPECT_EQ(store->read("apikey.groq"), "");
    EXPECT_EQ(asked, QStringList{"apikey.groq"});
    // Nothing was found, so no file is created just to record an absence.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(defaults.stringList(SecretStore::kMigratedKey).contains("apikey.groq"));
}

TEST_F(SecretStoreTest, AKeyFoundInTheKeychainMovesIntoTheFile) {
    keychain["apikey.gemini"] = "g-key";
    store->write("sk-1", "apikey.openAI");
    migrate({"apikey.openAI", "apikey.gemini"});
    EXPECT_EQ(asked, QStringList{"apikey.gemini"}) << "a key in the file needs no keyring";
    EXPECT_EQ(store->read("apikey.gemini"), "g-key");
    EXPECT_EQ(file(), JSONValue::object({{"apikey.gemini", "g-key"}, {"apikey.openAI", "sk-1"}}));
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(keychain.value("apikey.gemini"), "g-key"); // only ever read
}

// The keyring may take seconds (or wait for the person to unlock it): the store answers
// everyone else meanwhile, and what is written then is not overwritten by the old value.
TEST_F(SecretStoreTest, TheStoreStaysFreeWhileTheKeyringAnswers) {
    keychain["apikey.gemini"] = "old";
    keychain["apikey.groq"] = "old";
    keychain["apikey.openAI"] = "sk-old";
    answerLater = true;
    // All three lookups are issued before any answer arrives, as the next assertion shows.
    auto migrating = store->migrateLegacy({"apikey.gemini", "apikey.groq", "apikey.openAI"});
    ASSERT_EQ(asked, (QStringList{"apikey.gemini", "apikey.groq", "apikey.openAI"}));
    // From another thread, as any caller may: a held lock would never let it finish.
    std::thread writer([&] {
        store->write("new", "apikey.gemini");
        store->write("", "apikey.groq");
    });
    writer.join();
    EXPECT_EQ(store->read("apikey.gemini"), "new");
    // The migration is still waiting on the keyring after the other thread's writes went through.
    EXPECT_FALSE(migrating.isReady());
    for (Promise<>& answer : std::vector<Promise<>>(answers))
        answer.resolve();
    ASSERT_TRUE(migrating.isReady());
    EXPECT_EQ(store->read("apikey.gemini"), "new");
    EXPECT_EQ(store->read("apikey.groq"), "") << "a cleared key stays cleared";
    // Only the key nobody touched meanwhile takes the keychain's value.
    EXPECT_EQ(store->read("apikey.openAI"), "sk-old");
    EXPECT_EQ(file(), JSONValue::object({{"apikey.gemini", "new"}, {"apikey.openAI", "sk-old"}}));
}

TEST_F(SecretStoreTest, ADeletedFileComesBackWholeAtTheNextWrite) {
    store->write("a", "k1");
    QFile::remove(path);
    // The value is still served from memory after the file is gone.
    EXPECT_EQ(store->read("k1"), "a");
    EXPECT_FALSE(QFile::exists(path));
    store->write("b", "k2");
    // The next write rewrites every key, not only the new one.
    EXPECT_EQ(file(), JSONValue::object({{"k1", "a"}, {"k2", "b"}}));
}

TEST_F(SecretStoreTest, AnUnreadableFileIsKeptAsideNeverOverwritten) {
    // Broken syntax, a non-string value and an array instead of an object each count as
    // unreadable.
    const QList<QByteArray> bad = {"{not json", R"({"k": 3})", "[]"};
    for (const QByteArray& content : bad) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        store = make();
        EXPECT_EQ(store->read("k"), "");
        store->write("v", "other");
        // The unreadable file is renamed with a "segredos.json.bad-" prefix and its bytes are kept
        // unchanged.
        const QStringList aside = QDir(dir).entryList({"segredos.json.bad-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << content.constData();
        QFile kept(dir + "/" + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content);
        EXPECT_EQ(file(), JSONValue::object({{"other", "v"}}));
        // A second write must not move the fresh file aside again.
        store->write("w", "third"); // moved once, not again
        EXPECT_EQ(QDir(dir).entryList({"segredos.json.bad-*"}, QDir::Files).size(), 1);
    }
}

// A file that cannot be read for now (no descriptor left) is neither set aside nor written
// over: it is read again at the next call, and its keys stay beside the new one.
TEST_F(SecretStoreTest, AFileUnreadableForNowIsReadAgainNeverSetAside) {
    QDir().mkpath(dir);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"k":"antigo"})");
    f.close();
    store = make();
    {
        // While descriptors are exhausted the file cannot be opened, so the read returns an empty
        // string without treating the file as broken.
        const test::NoFreeDescriptors exhausted;
        EXPECT_EQ(store->read("k"), "");
    }
    // A falsy result means the write succeeded; it merged the old "k" read back from the file.
    EXPECT_FALSE(store->write("v", "other"));
    EXPECT_EQ(file(), JSONValue::object({{"k", "antigo"}, {"other", "v"}}));
    EXPECT_TRUE(QDir(dir).entryList({"segredos.json.bad-*"}, QDir::Files).isEmpty());
}

// Whatever stops the file from being written is returned; the key serves until the program
// ends, and the next write that works stores it.
TEST_F(SecretStoreTest, AFailedWriteIsReturnedAndTheNextOneStoresAll) {
    // The folder of the file is a plain file: no one can write there, root included.
    QDir().mkpath(dir);
    const QString blocker = dir + "/bloqueio";
    const QString blockedPath = blocker + "/segredos.json";
    QFile plain(blocker);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // An empty keyring callback is enough, since nothing here migrates.
    SecretStore blocked(blockedPath, defaults, {});
    const auto failed = blocked.write("sk-1", "apikey.openAI");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->path(), blockedPath);
    // The error carries the path and a message built from it.
    EXPECT_EQ(failed->message(), "Não foi possível gravar o arquivo " + blockedPath + ".");
    EXPECT_EQ(blocked.read("apikey.openAI"), "sk-1");

    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    // Once the folder exists, this write succeeds and also stores the key that failed earlier, as
    // the fresh store below reads it.
    EXPECT_FALSE(blocked.write("sk-2", "apikey.groq"));
    EXPECT_EQ(SecretStore(blockedPath, defaults, {}).read("apikey.openAI"), "sk-1");
}

TEST_F(SecretStoreTest, ConcurrentCallersNeitherLoseNorTearWrites) {
    // 8 threads with 40 distinct keys each must leave 320 entries in the file, with no read seeing
    // another thread's value.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const QString key = QStringLiteral("k%1-%2").arg(t).arg(i);
                store->write(key + "-value", key);
                if (store->read(key) != key + "-value") ++mismatches;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(file().asObject().size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(mode(path), 0600);
}

} // namespace

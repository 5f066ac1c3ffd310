/*
 * Checks that SpeechDispatcherReload::request signals a process only when the pid file names a
 * live process running as speech-dispatcher, and returns false for everything else, and that
 * pidFile() builds its path from XDG_RUNTIME_DIR or else from a .cache folder. The fixture starts
 * two sleep children, one through a symlink named speech-dispatcher, so the two differ only by
 * name. Both children are killed at teardown.
 */
#include "platform/linux/SpeechDispatcherReload.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Long-sleeping child processes, one named as speech-dispatcher, and pid files naming them.
struct SpeechDispatcherReloadTest : ::testing::Test {
    QTemporaryDir dir;
    QProcess dispatcher, other;

    void SetUp() override {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        ASSERT_FALSE(sleep.isEmpty());
        // The link makes the child run as speech-dispatcher while it runs sleep's code.
        const QString named = dir.filePath(QStringLiteral("speech-dispatcher"));
        ASSERT_TRUE(QFile::link(sleep, named));
        dispatcher.start(named, {QStringLiteral("60")});
        other.start(sleep, {QStringLiteral("60")});
        ASSERT_TRUE(dispatcher.waitForStarted() && other.waitForStarted());
    }
    void TearDown() override {
        // Each child is killed and reaped, including the one the test already ended, so no child
        // outlives the test.
        for (QProcess* p : {&dispatcher, &other}) {
            p->kill();
            p->waitForFinished();
        }
    }
    // Every call rewrites the same file with the bytes as given, with no newline added.
    QString pidFile(const QByteArray& text) {
        const QString path = dir.filePath(QStringLiteral("speech-dispatcher.pid"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
};

TEST_F(SpeechDispatcherReloadTest, SignalsTheRunningDispatcher) {
    EXPECT_TRUE(SpeechDispatcherReload::request(
        pidFile(QByteArray::number(dispatcher.processId()) + "\n")));
    // sleep does not catch SIGHUP: it ends by the signal.
    ASSERT_TRUE(dispatcher.waitForFinished(5000));
    EXPECT_EQ(dispatcher.exitStatus(), QProcess::CrashExit);
}

TEST_F(SpeechDispatcherReloadTest, LeavesEverythingElseAlone) {
    struct Case {
        const char* name;
        QByteArray text; // null: no pid file
    };
    const QList<Case> cases{
        {"no file", {}},
        {"not a number", "speech\n"},
        {"another program", QByteArray::number(other.processId())},
        {"init", "1"},
        {"a process that is gone", "999999999"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // A null text picks a path never written. The empty case is not null, so it writes an
        // empty file.
        const QString path =
            c.text.isNull() ? dir.filePath(QStringLiteral("missing.pid")) : pidFile(c.text);
        EXPECT_FALSE(SpeechDispatcherReload::request(path)) << c.name;
    }
    // Neither child was signalled: no case named the dispatcher's pid.
    EXPECT_EQ(other.state(), QProcess::Running);
    EXPECT_EQ(dispatcher.state(), QProcess::Running);
}

TEST(SpeechDispatcherReload, ThePidFileIsInTheRuntimeFolder) {
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(SpeechDispatcherReload::pidFile(),
              "/run/user/1000/speech-dispatcher/pid/speech-dispatcher.pid");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(SpeechDispatcherReload::pidFile().endsWith(
        "/.cache/speech-dispatcher/pid/speech-dispatcher.pid"));
    // A null value means the variable was unset before, so it stays unset.
    if (!before.isNull()) qputenv("XDG_RUNTIME_DIR", before);
}

} // namespace

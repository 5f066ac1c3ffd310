#include "agent/Shell.h"
#include "agent/ToolError.h"
#include "platform/linux/SendmailTransport.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/ProcessStartError.h"
#include "support/ProcessState.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <unistd.h>

using namespace nolvea;
using namespace std::chrono_literals;

namespace {

QString sh(const QString& script, double timeout = 30) {
    return test::await(Shell::run("/bin/sh", {"-c", script}, timeout));
}

// The message of the `ToolError` the script fails with.
QString failure(const QString& script) {
    try {
        sh(script);
    } catch (const ToolError& e) {
        EXPECT_EQ(e.kind(), ToolError::Kind::failed);
        return e.message();
    }
    ADD_FAILURE() << "no failure";
    return {};
}

bool alive(const QString& pidFile) {
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const int pid = f.readAll().trimmed().toInt();
    return test::running(pid);
}

TEST(Shell, HandsBackTrimmedStandardOutput) {
    EXPECT_EQ(sh("printf '  word\\n\\n'; echo noise >&2"), "word");
    EXPECT_EQ(sh("exit 0"), "");
    EXPECT_EQ(sh("printf 'a\\377b'"), QString("a\uFFFDb"));
}

TEST(Shell, PassesArgumentsWithoutAShell) {
    const QString out = test::await(Shell::run(
        "/bin/sh", {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", "*", "\"q\""}, 30));
    EXPECT_EQ(out, "a b|$HOME|*|\"q\"|");
}

TEST(Shell, ReportsAFailedStatus) {
    // Standard error as it is, line break included; standard output is dropped.
    EXPECT_EQ(failure("echo out; echo 'não achei' >&2; exit 2"), "não achei\n");
    EXPECT_EQ(failure("echo out; exit 1"), "Falhou (1).");
}

TEST(Shell, DrainsBothPipesWhileTheProgramRuns) {
    // Far more than a pipe holds, on both channels, before the program can end.
    const QString out = sh("head -c 1048576 /dev/zero | tr '\\0' a; "
                           "head -c 1048576 /dev/zero | tr '\\0' b >&2");
    EXPECT_EQ(out.size(), 1048576);
    EXPECT_EQ(out.count(u'a'), 1048576);
}

TEST(Shell, KeepsTheEndOfWhatARunawayProgramWrites) {
    // Several megabytes on each channel: what comes back is the end, within bounds.
    const QString out = sh("seq 1 2000000");
    EXPECT_LE(out.size(), Shell::keptOutput);
    EXPECT_TRUE(out.endsWith("\n1999999\n2000000"));
    const QString err = failure("seq 1 2000000 >&2; exit 1");
    EXPECT_EQ(err.size(), Shell::quotedErrorCharacters + 1);
    EXPECT_TRUE(err.startsWith(u'…'));
    EXPECT_TRUE(err.endsWith("\n1999999\n2000000\n"));
}

TEST(Shell, TheProgramReadsNothingOfOurStandardInput) {
    // Our own input made a pipe with something waiting in it, as a terminal would have.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "digitado\n", 9), 9);
    ::close(fds[1]);
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    const QString out = sh("readlink /proc/self/fd/0; cat");
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_EQ(out, "/dev/null");
}

TEST(Shell, AMissingProgramFailsAtOnce) {
    ManualClock clock;
    Clock::install(&clock);
    for (const QString& program : {QString("/nonexistent/tool"), test::home()}) {
        try {
            test::await(Shell::run(program, {}, 8));
            ADD_FAILURE() << "started";
        } catch (const ProcessStartError& e) {
            EXPECT_TRUE(e.message().contains(program)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(clock.pendingTimers(), 0);
    Clock::install(nullptr);
}

class ShellLimitTest : public ::testing::Test {
protected:
    ManualClock clock;
    QString marker = test::home() + "/started";
    QString grandchild = test::home() + "/grandchild";
    void SetUp() override {
        QFile::remove(marker);
        QFile::remove(grandchild);
        Clock::install(&clock);
    }
    void TearDown() override { Clock::install(nullptr); }

    QCoro::Task<QString> start(const QString& script, CancelToken cancel = {}) {
        auto task = Shell::run("/bin/sh", {"-c", script}, 8, cancel);
        EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }));
        return task;
    }

    QString failureOf(QCoro::Task<QString>& task) {
        EXPECT_TRUE(test::spinUntil([&] { return task.isReady(); }));
        try {
            test::await(std::move(task));
        } catch (const ToolError& e) {
            return e.message();
        }
        return "no failure";
    }
};

TEST_F(ShellLimitTest, StopsTheWholeGroupAtTheTimeLimit) {
    auto task = start("sleep 60 & echo $! > " + grandchild + "; touch " + marker + "; wait");
    ASSERT_TRUE(alive(grandchild));
    clock.advance(7900ms);
    EXPECT_FALSE(test::spinUntil([&] { return task.isReady(); }, 100));
    clock.advance(100ms);
    EXPECT_EQ(failureOf(task), "O programa não terminou em 8 s e foi interrompido.");
    EXPECT_TRUE(test::spinUntil([&] { return !alive(grandchild); }, 2000));
}

TEST_F(ShellLimitTest, KillsAProgramThatIgnoresTheStopRequest) {
    auto task = start("trap '' TERM; touch " + marker + "; while :; do sleep 1; done");
    clock.advance(8s);
    EXPECT_FALSE(test::spinUntil([&] { return task.isReady(); }, 300));
    clock.advance(Shell::killGrace);
    EXPECT_EQ(failureOf(task), "O programa não terminou em 8 s e foi interrompido.");
}

TEST_F(ShellLimitTest, AProgramThatEndsInTimeLeavesNoTimerBehind) {
    auto task = start("touch " + marker);
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    EXPECT_EQ(test::await(std::move(task)), "");
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ShellLimitTest, CancellationStopsTheProgram) {
    CancelToken cancel;
    auto task = start("echo $$ > " + grandchild + "; touch " + marker + "; sleep 60", cancel);
    cancel.cancel();
    ASSERT_TRUE(test::spinUntil([&] { return task.isReady(); }));
    EXPECT_THROW(test::await(std::move(task)), Cancelled);
    EXPECT_FALSE(alive(grandchild));
}

// The process group of `pid` and whether anything else of it runs (a keeper would).
int groupOf(int pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(2).toInt();
}

bool othersIn(int group, int besides) {
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs))
        if (const int id = pid.toInt();
            id > 0 && id != besides && groupOf(id) == group && test::running(id))
            return true;
    return false;
}

// What a shortcut or the mail application opened for the person (`gedit notas.txt &`) is
// theirs: it goes on when the program ends, even by `kill -9`, and nothing is left to end it.
TEST(Shell, WhatAShortcutOrTheMailApplicationOpenedOutlivesTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a new start of this program, with a home of its own: the
    // application's id goes where this one reads it.
    if (!qEnvironmentVariableIsSet("NOLVEA_TEST_OUTER_HOME"))
        qputenv("NOLVEA_TEST_OUTER_HOME", QFile::encodeName(test::home()));
    const QString outer = qEnvironmentVariable("NOLVEA_TEST_OUTER_HOME");
    // Each leaves its application's id in a file of its own: a later case's start runs the
    // earlier cases' checks again, and finds their files.
    const auto opened = [&](const QString& file) {
        return "sleep 1000 & echo $! > " + file + ".new; mv " + file + ".new " + file;
    };
    // No mail application runs here: xdg-email stands in, opening one that stays.
    const QString bin = outer + "/bin";
    QDir().mkpath(bin);
    QFile xdgEmail(bin + "/xdg-email");
    ASSERT_TRUE(xdgEmail.open(QIODevice::WriteOnly));
    xdgEmail.write(("#!/bin/sh\n" + opened(outer + "/mail") + "\n").toUtf8());
    xdgEmail.close();
    xdgEmail.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"shortcut",
         [&] {
             test::await(Shell::run("/bin/sh", {"-c", opened(outer + "/shortcut")}, 30));
         }},
        {"mail",
         [&] {
             const QByteArray path = qgetenv("PATH");
             qputenv("PATH", QFile::encodeName(bin) + ':' + path);
             test::await(SendmailTransport().compose(QUrl("mailto:ana@exemplo.com.br")));
             qputenv("PATH", path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto program = [&] {
            // The pipe this start's end is told through stays here: what outlives it would
            // hold it open, and the test would wait for it.
            for (int fd = 3; fd < 1024; ++fd)
                if (const int flags = ::fcntl(fd, F_GETFD); flags >= 0)
                    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
            c.open();
            ::kill(::getpid(), SIGKILL);
        };
        EXPECT_EXIT(program(), ::testing::KilledBySignal(SIGKILL), "");
        QFile ids(outer + '/' + QLatin1String(c.name));
        ASSERT_TRUE(ids.open(QIODevice::ReadOnly)) << "nothing was opened";
        const int pid = ids.readAll().trimmed().toInt();
        EXPECT_TRUE(test::running(pid));
        EXPECT_FALSE(othersIn(groupOf(pid), pid)) << "something in its group may end it";
        ::kill(pid, SIGKILL);
    }
}

} // namespace

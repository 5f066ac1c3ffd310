// The running program's single-instance socket, as another program of the user may treat it:
// a message built to overflow, tens of thousands of connections held open, and the program
// out of file descriptors. After each, a later start and a key command are still answered.
#include "app/DevRun.h"
#include "support/Async.h"
#include "support/PeakMemory.h"
#include "support/RawConnection.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Milliseconds allowed for each start and each spinUntil wait below, one minute apiece.
constexpr int kInstancePatience = 60'000;

// The program's resident high-water mark, in bytes, after it was set back to its size now.
class ChildPeak {
public:
    // Writing "5" to clear_refs resets the kernel's peak resident size (VmHWM) to the current one.
    // VmRSS is then kept as the baseline, so grown() counts only growth after construction. If
    // clear_refs cannot be opened, the old peak stays and grown() includes it.
    explicit ChildPeak(qint64 pid)
        : m_folder("/proc/" + QString::number(pid)) {
        QFile refs(m_folder + "/clear_refs");
        if (refs.open(QIODevice::WriteOnly)) refs.write("5");
        m_start = field("VmRSS");
    }
    qint64 grown() const { return field("VmHWM") - m_start; }

private:
    // Parses a /proc status line such as "VmRSS:   2048 kB". It takes the first word after the
    // colon, times 1024, so 2048 becomes 2097152 bytes. It returns -1 when the file cannot be read
    // or no line has that name.
    qint64 field(const QByteArray& name) const {
        QFile status(m_folder + "/status");
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(name + ':'))
                return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
        return -1;
    }
    QString m_folder;
    qint64 m_start = 0;
};

// A key command and a plain start both go to the running instance and must exit with status 0.
// Each failure is reported here, and the bool lets the caller add which stage it followed.
bool laterStartIsAnswered() {
    const DevRun key = runNolvea({"--hotkey", "release"});
    const DevRun second = runNolvea({});
    EXPECT_EQ(key.status, 0) << key.errors.toStdString();
    EXPECT_EQ(second.status, 0) << second.errors.toStdString();
    return key.status == 0 && second.status == 0;
}

TEST(RunningInstanceSocket, HostileUseLeavesTheProgramRunningAndAnswering) {
    configureSetting("hasCompletedOnboarding", true);
    configureSetting("playSounds", false);
    QProcess nolvea;
    nolvea.setProcessChannelMode(QProcess::SeparateChannels);
    nolvea.start(nolveaProgram(), {});
    ASSERT_TRUE(nolvea.waitForStarted(kInstancePatience));
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + "/nolvea.sock";
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(socket); }, kInstancePatience));
    QByteArray errors;

    // Thirteen bytes whose count overflows.
    {
        RawConnection bad;
        ASSERT_TRUE(bad.connectTo(socket));
        ASSERT_TRUE(bad.write("2147483647\nx\n"));
        std::optional<QByteArray> answer;
        // The wait also stops if the program dies, so a crash fails at once instead of waiting out
        // the patience. closedAfter() yields the bytes received once the peer has closed.
        EXPECT_TRUE(spinUntil([&] {
            return (answer = bad.closedAfter()).has_value() ||
                   nolvea.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(nolvea.state(), QProcess::Running) << "the message ended the program";
        // "nada" appears only when no close was seen, which sets a timeout apart from a non-empty
        // reply.
        EXPECT_EQ(answer.value_or("nada"), "");
    }
    EXPECT_TRUE(laterStartIsAnswered()) << "after a bad message";

    // Connections that never finish their message, far more than file descriptors allow.
    {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // The count is capped at 19,000 and keeps 200 of the test's own descriptors spare. With a
        // soft limit of 1024, for example, 824 connections are held.
        const int count = int(std::min<rlim_t>(19'000, limit.rlim_cur - 200));
        const ChildPeak peak(nolvea.processId());
        std::vector<std::unique_ptr<RawConnection>> held;
        for (int i = 0; i < count; ++i) {
            held.push_back(std::make_unique<RawConnection>());
            ASSERT_TRUE(held.back()->connectTo(socket)) << i << ": " << std::strerror(errno);
            // The header promises two arguments but only one follows, so every message stays
            // unfinished.
            held.back()->write("2\n--hotkey\n");
        }
        EXPECT_TRUE(laterStartIsAnswered()) << "with " << count << " connections held";
        if (PeakMemory::measures())
            std::printf("[   peak   ] %d connections held on the instance socket: +%lld MiB "
                        "resident in the program\n",
                        count, peak.grown() >> 20);
        // The program is expected to drop each unfinished connection at its deadline, and all of
        // them must read as closed within the patience.
        EXPECT_TRUE(spinUntil(
            [&] {
                return std::all_of(held.begin(), held.end(),
                                   [](auto& c) { return c->closedAfter().has_value(); });
            },
            kInstancePatience))
            << "each held connection is closed at its deadline";
    }

    // The program out of file descriptors while a connection waits.
    {
        RawConnection waiting;
        rlimit saved{};
        // A null new limit makes prlimit only read the program's current limits into saved, for
        // restoring later.
        ASSERT_EQ(::prlimit(pid_t(nolvea.processId()), RLIMIT_NOFILE, nullptr, &saved), 0);
        rlimit none = saved;
        // A soft limit of 3 covers only descriptors 0 to 2, so the program cannot take the new
        // connection while it holds more.
        none.rlim_cur = 3;
        ASSERT_EQ(::prlimit(pid_t(nolvea.processId()), RLIMIT_NOFILE, &none, nullptr), 0);
        ASSERT_TRUE(waiting.connectTo(socket));
        ASSERT_TRUE(waiting.write("1\n--onboarding\n"));
        // Until it tried and failed, or (as it once did) gave up its socket.
        EXPECT_TRUE(spinUntil(
            [&] {
                errors += nolvea.readAllStandardError();
                // Standard error is gathered across polls because each read returns only new
                // output. Either the program logs that descriptors ran out, or its socket file is
                // gone.
                return errors.contains("descritores") || !QFile::exists(socket);
            },
            kInstancePatience))
            << errors.toStdString();
        // Once the limit is back, the same socket must still be served and the waiting connection
        // answered with "ok\n".
        ASSERT_EQ(::prlimit(pid_t(nolvea.processId()), RLIMIT_NOFILE, &saved, nullptr), 0);
        EXPECT_TRUE(QFile::exists(socket));
        std::optional<QByteArray> answer;
        EXPECT_TRUE(spinUntil([&] { return (answer = waiting.closedAfter()).has_value(); },
                              kInstancePatience));
        EXPECT_EQ(answer.value_or("nada"), "ok\n") << "taken once descriptors were free";
    }
    EXPECT_TRUE(laterStartIsAnswered()) << "after running out of file descriptors";

    // terminate() sends SIGTERM. A clean shutdown exits with 0 and removes the socket file.
    nolvea.terminate();
    ASSERT_TRUE(nolvea.waitForFinished(kInstancePatience));
    EXPECT_EQ(nolvea.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(socket)) << "the socket goes with the program";
}

} // namespace

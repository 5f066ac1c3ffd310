// One instance per user: the first start listens, a later one hands its arguments over and
// ends; what a crashed instance left behind does not block the next start; an instance that
// never answers is reported, not waited on forever. The socket is open to every program of the
// user: a bad message, connections held open or a process out of file descriptors each leave the
// channel answering; a held main thread is not answered for, and a flood while it is held keeps
// only a few messages.
#include "app/HotkeyCommandLine.h"
#include "app/InstanceMessage.h"
#include "app/SingleInstance.h"
#include "support/Async.h"
#include "support/PeakMemory.h"
#include "support/Printers.h"
#include "support/RawConnection.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace nolvea;
using nolvea::test::RawConnection;
using namespace std::chrono_literals;
using Role = SingleInstance::Role;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder =
            test::home() + "/instance-" +
            QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    void TearDown() override { QDir(folder).removeRecursively(); }

    QString folder;
};

// The running instance lives on a thread of its own, so this thread can block in `claim` as
// a second process would.
class RunningInstance {
public:
    explicit RunningInstance(const QString& folder) {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this, folder] {
                m_instance = new SingleInstance(folder);
                m_role = m_instance->claim({});
                QObject::connect(m_instance, &SingleInstance::activated, &m_context,
                                 [this](const QStringList& args) {
                                     std::lock_guard lock(m_mutex);
                                     m_received << args;
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningInstance() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    Role role() const { return m_role; }
    QList<QStringList> received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    QThread m_thread;
    QObject m_context;
    SingleInstance* m_instance = nullptr;
    Role m_role = Role::noAnswer;
    std::mutex m_mutex;
    QList<QStringList> m_received;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsArgumentsToTheFirst) {
    RunningInstance first(folder);
    ASSERT_EQ(first.role(), Role::primary);
    const QList<QStringList> sent{
        {},
        {"--onboarding"},
        {"", "ção ⌘", "linha\nquebrada"},
    };
    for (const QStringList& args : sent) {
        SingleInstance later(folder);
        EXPECT_EQ(later.claim(args), Role::forwarded);
        EXPECT_FALSE(later.isListening());
    }
    ASSERT_TRUE(test::spinUntil([&] { return first.received().size() == 3; }));
    const auto got = first.received();
    EXPECT_EQ(got[0], QStringList{});
    EXPECT_EQ(got[1], QStringList{"--onboarding"});
    EXPECT_EQ(got[2], (QStringList{"", "ção ⌘", "linha quebrada"}));
}

TEST_F(SingleInstanceTest, ABadMessageClosesItsConnectionAndNothingElse) {
    RunningInstance first(folder);
    ASSERT_EQ(first.role(), Role::primary);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a count that overflows", "2147483647\nx\n"},
        {"a count longer than any", "99999999999999999999999\nx\n"},
        {"a count line that never ends", QByteArray(10000, '7')},
        {"more arguments than the cap", "17\n" + QByteArray(17 * 2, '\n')},
        {"a negative count", "-1\n"},
        {"no number", "abc\n"},
        {"an empty count", "\nx\n"},
        {"bytes past the message", "1\nok\nmais\n"},
        {"an argument that is not UTF-8", "1\n\xff\xfe\n"},
        {"an argument past the size cap", "1\n" + QByteArray(70 * 1024, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        RawConnection connection(folder + "/nolvea.sock");
        ASSERT_TRUE(connection.connected()) << c.name;
        connection.write(c.bytes);
        std::optional<QByteArray> answer;
        ASSERT_TRUE(test::spinUntil([&] {
            return (answer = connection.closedAfter()).has_value();
        })) << c.name;
        EXPECT_EQ(*answer, "") << c.name;
    }
    SingleInstance later(folder);
    EXPECT_EQ(later.claim({"ok"}), Role::forwarded) << "still serving after the bad messages";
    ASSERT_TRUE(test::spinUntil([&] { return !first.received().isEmpty(); }));
    EXPECT_EQ(first.received(), QList<QStringList>{QStringList{"ok"}});
}

TEST_F(SingleInstanceTest, ConnectionsThatNeverFinishAreClosedAndKeepNoOneOut) {
    RunningInstance first(folder);
    ASSERT_EQ(first.role(), Role::primary);
    // Many connections that send half a message and wait, as a stuck or hostile program would.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 300; ++i) {
        held.push_back(std::make_unique<RawConnection>(folder + "/nolvea.sock"));
        ASSERT_TRUE(held.back()->connected()) << i;
        held.back()->write("2\n--hotkey\n");
    }
    // Taken in the order they came: once a later start is answered, every one was seen.
    EXPECT_EQ(SingleInstance(folder).send({"--hotkey", "press"}),
              SingleInstance::Delivery::delivered);
    const auto stillOpen = [&] {
        return std::count_if(held.begin(), held.end(),
                             [](auto& c) { return !c->closedAfter().has_value(); });
    };
    EXPECT_LE(stillOpen(), 16) << "only a few are kept open at once";
    // The rest have a deadline.
    EXPECT_TRUE(test::spinUntil([&] { return stillOpen() == 0; }));
    ASSERT_TRUE(test::spinUntil([&] { return !first.received().isEmpty(); }));
    EXPECT_EQ(first.received(), QList<QStringList>{QStringList({"--hotkey", "press"})});
}

// This process out of file descriptors while a connection waits: the instance cannot accept
// it then, and takes it once descriptors are free again, its socket still in place.
TEST_F(SingleInstanceTest, RunningOutOfFileDescriptorsLeavesTheChannelInPlace) {
    RunningInstance first(folder);
    ASSERT_EQ(first.role(), Role::primary);
    static std::atomic<bool> refused = false;
    refused = false;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains("descritores")) refused = true;
        });
    const QString socketPath = folder + "/nolvea.sock";
    RawConnection waiting;
    {
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit saved = limit;
        // Every descriptor this process may have, taken.
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 4096);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        std::vector<int> taken;
        for (int fd; (fd = ::dup(0)) >= 0;)
            taken.push_back(fd);
        ASSERT_EQ(errno, EMFILE);
        ASSERT_TRUE(waiting.connectTo(socketPath));
        ASSERT_TRUE(waiting.write("1\nde volta\n"));
        // Until the instance tried and failed, or (as it once did) gave up its socket.
        EXPECT_TRUE(test::spinUntil([&] { return refused || !QFile::exists(socketPath); }));
        for (int fd : taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(QFile::exists(socketPath));
    std::optional<QByteArray> answer;
    EXPECT_TRUE(test::spinUntil([&] { return (answer = waiting.closedAfter()).has_value(); }));
    EXPECT_EQ(answer.value_or("nada"), "ok\n");
    EXPECT_EQ(SingleInstance(folder).send({"--hotkey", "press"}),
              SingleInstance::Delivery::delivered);
    ASSERT_TRUE(test::spinUntil([&] { return first.received().size() == 2; }));
    EXPECT_EQ(first.received()[0], QStringList{"de volta"});
}

// Waits for `done` without turning this thread's event loop: the instance stays held.
bool heldUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(60'000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

// The instance's own thread stuck in long work (a large history loading at start, a loaded
// machine): a later start or key command is not told "ok" by a program that cannot act on it,
// and what its sender gave up on is never acted on later, but for a key's release: lost, it
// would leave the key held and the program listening. Once the thread is free again, the next
// is taken.
TEST_F(SingleInstanceTest, ALaterStartHearsOkOnlyOnceTheInstanceTookIt) {
    SingleInstance instance(folder);
    ASSERT_EQ(instance.claim({}), Role::primary);
    QList<QStringList> received;
    QObject::connect(&instance, &SingleInstance::activated,
                     [&](const QStringList& args) { received << args; });
    const QStringList release =
        HotkeyCommandLine::forwarded({HotkeyCommand::Action::release, false, 7});
    // This thread does no event processing until all are done.
    std::atomic<SingleInstance::Delivery> delivered = SingleInstance::Delivery::delivered;
    std::atomic<SingleInstance::Delivery> released = SingleInstance::Delivery::delivered;
    std::atomic<Role> role = Role::forwarded;
    std::thread([&] {
        delivered = SingleInstance(folder, 300ms).send({"--hotkey", "press"});
        released = SingleInstance(folder, 300ms).send(release);
        role = SingleInstance(folder, 300ms).claim({"--onboarding"});
    }).join();
    EXPECT_EQ(delivered, SingleInstance::Delivery::noAnswer);
    EXPECT_EQ(released, SingleInstance::Delivery::noAnswer);
    EXPECT_EQ(role, Role::noAnswer);

    std::atomic<bool> sent = false;
    std::thread later([&] {
        delivered = SingleInstance(folder).send({"--hotkey", "release"});
        sent = true;
    });
    EXPECT_TRUE(test::spinUntil([&] { return sent.load(); }, 60'000));
    later.join();
    EXPECT_EQ(delivered, SingleInstance::Delivery::delivered);
    EXPECT_EQ(received, (QList<QStringList>{release, QStringList({"--hotkey", "release"})}))
        << "only what a sender still waited for, and the release given up on";
}

// A flood of messages while the instance's thread is held: a few wait, a burst of one message
// is that message once, and the rest are told at once that the instance is busy.
TEST_F(SingleInstanceTest, AFloodWhileTheInstanceIsHeldKeepsAFewAndAnswersTheRestBusy) {
    SingleInstance instance(folder);
    ASSERT_EQ(instance.claim({}), Role::primary);
    QList<QStringList> received;
    QObject::connect(&instance, &SingleInstance::activated,
                     [&](const QStringList& args) { received << args; });
    const QString socket = folder + "/nolvea.sock";
    const auto message = [](const QString& word) { return "1\n" + word.toUtf8() + "\n"; };

    // Held from here: no event processing until the flood was answered.
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (const QString& word : {"a", "a", "a", "b", "c", "d"}) {
        waiting.push_back(std::make_unique<RawConnection>(socket));
        ASSERT_TRUE(waiting.back()->write(message(word)));
    }
    const test::PeakMemory peak;
    constexpr int kFlood = 10'000;
    int busy = 0;
    for (int i = 0; i < kFlood; ++i) {
        RawConnection c(socket);
        ASSERT_TRUE(c.connected()) << i;
        c.write(message(QString::number(i)));
        std::optional<QByteArray> answer;
        ASSERT_TRUE(heldUntil([&] { return (answer = c.closedAfter()).has_value(); })) << i;
        busy += *answer == "busy\n";
    }
    EXPECT_EQ(busy, kFlood);
    if (test::PeakMemory::measures()) peak.print("single-instance messages while held");
    for (auto& c : waiting)
        EXPECT_FALSE(c->closedAfter().has_value()) << "still waiting to be taken";

    ASSERT_TRUE(test::spinUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received, (QList<QStringList>{{"a"}, {"b"}, {"c"}, {"d"}}));
    for (auto& c : waiting) {
        std::optional<QByteArray> answer;
        EXPECT_TRUE(test::spinUntil([&] { return (answer = c->closedAfter()).has_value(); }));
        EXPECT_EQ(answer.value_or("nada"), "ok\n");
    }
    std::atomic<SingleInstance::Delivery> delivered = SingleInstance::Delivery::noAnswer;
    std::atomic<bool> sent = false;
    std::thread later([&] {
        delivered = SingleInstance(folder).send({"e"});
        sent = true;
    });
    EXPECT_TRUE(test::spinUntil([&] { return sent.load(); }, 60'000));
    later.join();
    EXPECT_EQ(delivered, SingleInstance::Delivery::delivered) << "room again once taken";
}

// A held key's commands while the instance's thread is held (a loaded machine): the presses the
// desktop repeats, each with its own issue time, wait as one, the latest issued; the key's
// release is taken behind them, or behind a queue full of other messages, never answered
// "busy", so the hold ends.
TEST_F(SingleInstanceTest, AKeysReleaseIsTakenWhileTheInstanceIsHeld) {
    const auto key = [](HotkeyCommand::Action action, qint64 issued) {
        return HotkeyCommandLine::forwarded({action, false, issued});
    };
    const QStringList release = key(HotkeyCommand::Action::release, 100);
    struct Case {
        const char* name;
        QList<QStringList> sent;  // while held, in order; the last that finds room fills it
        QList<QStringList> taken; // what the instance acts on once free
    };
    const QList<Case> cases{
        {"behind a key held and repeated",
         {key(HotkeyCommand::Action::press, 10),
          key(HotkeyCommand::Action::press, 30),
          key(HotkeyCommand::Action::press, 20),
          key(HotkeyCommand::Action::press, 40),
          key(HotkeyCommand::Action::press, 50),
          key(HotkeyCommand::Action::press, 60),
          release,
          {"a"},
          {"b"}},
         {key(HotkeyCommand::Action::press, 60), release, {"a"}, {"b"}}},
        {"behind a full queue",
         {{"a"}, {"b"}, {"c"}, {"d"}, release},
         {{"a"}, {"b"}, {"c"}, {"d"}, release}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        SingleInstance instance(folder);
        ASSERT_EQ(instance.claim({}), Role::primary);
        QList<QStringList> received;
        QObject::connect(&instance, &SingleInstance::activated,
                         [&](const QStringList& args) { received << args; });
        // Held from here: no event processing until every message waits.
        std::vector<std::unique_ptr<RawConnection>> waiting;
        for (const QStringList& message : c.sent) {
            waiting.push_back(std::make_unique<RawConnection>(instance.socketPath()));
            ASSERT_TRUE(waiting.back()->write(*InstanceMessage::encode(message)));
        }
        // Read after all the others: the queue is full.
        RawConnection refused(instance.socketPath());
        ASSERT_TRUE(refused.write(*InstanceMessage::encode({"e"})));
        std::optional<QByteArray> answer;
        ASSERT_TRUE(heldUntil([&] { return (answer = refused.closedAfter()).has_value(); }));
        EXPECT_EQ(*answer, "busy\n");
        for (auto& w : waiting)
            EXPECT_FALSE(w->closedAfter().has_value()) << "still waiting to be taken";

        ASSERT_TRUE(test::spinUntil([&] { return received.size() >= c.taken.size(); }));
        EXPECT_EQ(received, c.taken);
        for (auto& w : waiting) {
            EXPECT_TRUE(test::spinUntil([&] { return (answer = w->closedAfter()).has_value(); }));
            EXPECT_EQ(answer.value_or("nada"), "ok\n");
        }
    }
}

TEST_F(SingleInstanceTest, WhatACrashedInstanceLeftDoesNotStopTheNextStart) {
    // The lock of a process that is gone, and its socket file.
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForFinished());
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    QFile lock(folder + "/nolvea.lock");
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nnolvea\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
    QFile socket(folder + "/nolvea.sock");
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstance next(folder, 300ms);
    EXPECT_EQ(next.claim({}), Role::primary);
    EXPECT_TRUE(next.isListening());
}

TEST_F(SingleInstanceTest, AnInstanceThatNeverAnswersIsReported) {
    // Alive (this very process holds the lock) but not listening.
    QLockFile held(folder + "/nolvea.lock");
    ASSERT_TRUE(held.tryLock(0));
    SingleInstance later(folder, 300ms);
    EXPECT_EQ(later.claim({}), Role::noAnswer);
    EXPECT_FALSE(later.isListening());
    EXPECT_FALSE(SingleInstance::noAnswerMessage().isEmpty());
}

TEST_F(SingleInstanceTest, SendingHandsOverWithoutEverBecomingTheInstance) {
    using Delivery = SingleInstance::Delivery;
    {
        SingleInstance nobody(folder, 300ms);
        EXPECT_EQ(nobody.send({"--hotkey", "press"}), Delivery::noInstance);
        EXPECT_FALSE(nobody.isListening());
        QLockFile free(folder + "/nolvea.lock");
        EXPECT_TRUE(free.tryLock(0)) << "the lock was let go";
    }
    {
        // Alive (this very process holds the lock) but not listening.
        QLockFile held(folder + "/nolvea.lock");
        ASSERT_TRUE(held.tryLock(0));
        EXPECT_EQ(SingleInstance(folder, 300ms).send({"--hotkey", "press"}), Delivery::noAnswer);
    }
    RunningInstance first(folder);
    ASSERT_EQ(first.role(), Role::primary);
    EXPECT_EQ(SingleInstance(folder).send({"--hotkey", "release"}), Delivery::delivered);
    ASSERT_TRUE(test::spinUntil([&] { return first.received().size() == 1; }));
    EXPECT_EQ(first.received().first(), (QStringList{"--hotkey", "release"}));
    EXPECT_EQ(SingleInstance(folder + "/nenhuma", 300ms).send({}), Delivery::noInstance);
}

TEST_F(SingleInstanceTest, AFolderWithoutRoomForALockStillStarts) {
    const QString file = folder + "/um-arquivo";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SingleInstance instance(file + "/dentro", 300ms); // a folder below a file cannot exist
    EXPECT_EQ(instance.claim({}), Role::primary);
}

} // namespace

// What a sender gave up on is never acted on, even when the channel's thread has not yet seen it
// hang up (a busy machine): the thread is held here in its own callback while the owner takes.
// A message never refused (a key's release) is acted on all the same, however late, and only a
// bounded number of them wait so.
#include "app/InstanceChannel.h"
#include "support/Async.h"
#include "support/RawConnection.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

#include <semaphore>

using namespace nolvea;
using nolvea::test::RawConnection;

namespace {

TEST(InstanceChannelTest, TakesOnlyWhatASenderStillWaitsFor) {
    const QString folder = test::home() + "/instance-channel";
    QDir().mkpath(folder);
    const QString path = folder + "/channel.sock";
    std::binary_semaphore announced(0), proceed(0);
    InstanceChannel::Options options;
    options.neverRefused = [](const QStringList& m) { return m == QStringList{"solta"}; };
    auto channel = InstanceChannel::listen(
        path,
        [&] {
            announced.release();
            proceed.acquire();
        },
        options);
    ASSERT_TRUE(channel);

    struct Case {
        const char* name;
        QByteArray message;
        bool hangsUp;
        std::vector<QStringList> taken;
    };
    const Case cases[] = {
        {"gave up", "1\n--onboarding\n", true, {}},
        {"still waits", "1\n--onboarding\n", false, {{"--onboarding"}}},
        {"gave up on one never refused", "1\nsolta\n", true, {{"solta"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sender = std::make_unique<RawConnection>(path);
        ASSERT_TRUE(sender->write(c.message));
        announced.acquire(); // the channel's thread now waits in the callback
        if (c.hangsUp) sender.reset();
        EXPECT_EQ(channel->take(), c.taken);
        proceed.release();
        if (!c.hangsUp) {
            std::optional<QByteArray> answer;
            EXPECT_TRUE(
                test::spinUntil([&] { return (answer = sender->closedAfter()).has_value(); }));
            EXPECT_EQ(answer.value_or("nada"), "ok\n");
        }
    }
    channel.reset();
    QDir(folder).removeRecursively();
}

// The owner busy past the channel's patience: the channel closes each sender's connection
// unanswered; what may be refused is dropped, a message never refused waits until the owner
// takes it, and of many such only the newest 64 do.
TEST(InstanceChannelTest, MessagesNeverRefusedWaitForABusyOwnerWithinABound) {
    const QString folder = test::home() + "/instance-channel-bound";
    QDir().mkpath(folder);
    const QString path = folder + "/channel.sock";
    InstanceChannel::Options options;
    options.patience = std::chrono::milliseconds(20);
    options.neverRefused = [](const QStringList& m) { return m.value(0) == "solta"; };
    auto channel = InstanceChannel::listen(
        path, [] {}, options);
    ASSERT_TRUE(channel);

    const auto sendUnheard = [&](const QByteArray& word) {
        RawConnection sender(path);
        ASSERT_TRUE(sender.write("2\n" + word + "\n"));
        std::optional<QByteArray> answer;
        // Closed by the channel once its patience ran out: the channel has given up on it.
        ASSERT_TRUE(test::spinUntil([&] { return (answer = sender.closedAfter()).has_value(); }));
        EXPECT_EQ(*answer, "") << word.toStdString();
    };
    sendUnheard("--onboarding\nx");
    std::vector<QStringList> kept;
    for (int i = 0; i < 70; ++i) {
        sendUnheard("solta\n" + QByteArray::number(i));
        if (i >= 70 - 64) kept.push_back({"solta", QString::number(i)});
    }
    EXPECT_EQ(channel->take(), kept);
    channel.reset();
    QDir(folder).removeRecursively();
}

} // namespace

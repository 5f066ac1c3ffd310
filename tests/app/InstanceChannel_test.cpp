// What a sender gave up on is never acted on, even when the channel's thread has not yet seen it
// hang up (a busy machine): the thread is held here in its own callback while the owner takes.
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
    auto channel = InstanceChannel::listen(path, [&] {
        announced.release();
        proceed.acquire();
    });
    ASSERT_TRUE(channel);

    struct Case {
        const char* name;
        bool hangsUp;
        std::vector<QStringList> taken;
    };
    const Case cases[] = {
        {"gave up", true, {}},
        {"still waits", false, {{"--onboarding"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sender = std::make_unique<RawConnection>(path);
        ASSERT_TRUE(sender->write("1\n--onboarding\n"));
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

} // namespace

// Implementations made on first use: not at install, once however many threads ask at the
// same moment, and none at all when the maker has nothing to give.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace nolvea;

namespace {

struct Service {
    virtual ~Service() = default;
};

class PlatformOnFirstUse : public ::testing::Test {
protected:
    void TearDown() override { Platform::reset(); }
};

TEST_F(PlatformOnFirstUse, IsMadeOnceWhenFirstAskedForFromAnyThread) {
    constexpr int kThreads = 8;
    std::atomic<int> made{0};
    std::latch asking(kThreads);
    Platform::installOnFirstUse<Service>([&] {
        ++made;
        // Every thread is asking while it is being made.
        asking.wait();
        return std::make_shared<Service>();
    });
    EXPECT_EQ(made, 0);

    std::vector<std::shared_ptr<Service>> found(kThreads);
    std::vector<std::thread> threads;
    for (auto& slot : found)
        threads.emplace_back([&] {
            asking.count_down();
            slot = Platform::find<Service>();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(made, 1);
    ASSERT_NE(found[0], nullptr);
    for (const auto& f : found)
        EXPECT_EQ(f, found[0]);
}

TEST_F(PlatformOnFirstUse, AMakerWithNothingLeavesItMissingAndIsNotAskedAgain) {
    int asked = 0;
    Platform::installOnFirstUse<Service>([&]() -> std::shared_ptr<Service> {
        ++asked;
        return nullptr;
    });
    EXPECT_EQ(Platform::find<Service>(), nullptr);
    EXPECT_EQ(Platform::find<Service>(), nullptr);
    EXPECT_EQ(asked, 1);

    // An implementation installed later takes its place.
    auto direct = std::make_shared<Service>();
    Platform::install<Service>(direct);
    EXPECT_EQ(Platform::find<Service>(), direct);
}

} // namespace

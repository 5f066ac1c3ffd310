#include "system/ScreenSnapshot.h"

#include "support/Async.h"

#include <gtest/gtest.h>

using namespace nolvea;
using nolvea::test::await;

namespace {

// The request's pipeline and the view showing the application in front both wait for the same
// snapshot: each reads the whole context, whichever is woken first.
TEST(ScreenSnapshot, EveryWaiterReadsTheWholeContext) {
    ScreenContext whole;
    whole.appName = QStringLiteral("Editor");
    whole.windowTitle = QStringLiteral("Carta ao João");
    whole.textBeforeCursor = QStringLiteral("Caro João");
    whole.processID = 42;
    const ScreenSnapshot snapshot = ScreenSnapshot::pending({});
    auto first = snapshot.completed();
    auto second = snapshot.completed();
    snapshot.complete(whole);
    EXPECT_EQ(await(std::move(first)), whole);
    EXPECT_EQ(await(std::move(second)), whole);
    EXPECT_EQ(await(snapshot.completed()), whole);
    EXPECT_EQ(snapshot.context(), whole);
}

} // namespace

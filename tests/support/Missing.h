#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace nolvea::test {

// Whether every test must run: set where nothing may be missing (CI sets
// NOLVEA_TESTS_COMPLETE=1), so that a tool, package, service or device that went missing fails
// its tests instead of passing them by skipping.
inline bool everythingRequired() {
    return qEnvironmentVariableIntValue("NOLVEA_TESTS_COMPLETE") == 1;
}

} // namespace nolvea::test

// Leaves the test for want of `what` (a tool, package, service or device the machine lacks):
// skipped on a developer's machine, failed where everything must run. Streams more, like
// GTEST_SKIP(). One statement without an `else`, so an unbraced `if` may hold it.
#define NOLVEA_MISSING(what)                                                                       \
    return GTEST_MESSAGE_("", ::nolvea::test::everythingRequired()                                 \
                                  ? ::testing::TestPartResult::kFatalFailure                       \
                                  : ::testing::TestPartResult::kSkip)                              \
           << "missing: " << (what) << ". "

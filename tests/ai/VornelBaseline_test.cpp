/*
 * Tests that when IdleUnloader ends a request to a client Vornel::matches, Vornel reads the
 * server's /status and keeps its submitted count as its baseline. A LoopbackServer plays the
 * server, and its /api/generate route is stubbed so that unloads() can count requests there. A
 * manual clock is installed for the length of each test.
 */
#include "ai/IdleUnloader.h"

#include "ai/Vornel.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/LoopbackServer.h"
#include "support/Printers.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace nolvea {
namespace {

using namespace std::chrono_literals;

class VornelBaselineTest : public ::testing::Test {
protected:
    // Any unload request gets an empty JSON object, so it succeeds without a real model server.
    void SetUp() override {
        Clock::install(&m_clock);
        m_server.on("POST", QStringLiteral("/api/generate"), test::HttpResponse::json("{}"));
        m_client = {
            AIProvider::ollama, m_server.url(QStringLiteral("/v1")), QStringLiteral("qwen3"), {}};
    }
    // IdleUnloader::shared() lives for the whole process, so every request still begun is ended
    // here to leave the next test with none in flight.
    void TearDown() override {
        while (unloader().inFlight() > 0)
            unloader().end();
        Clock::install(nullptr);
    }
    static IdleUnloader& unloader() { return IdleUnloader::shared(); }
    int unloads() const { return m_server.count(QStringLiteral("/api/generate")); }
    // Handles pending events for up to 100 ms.
    void settle() { QCoreApplication::processEvents(QEventLoop::AllEvents, 100); }

    ManualClock m_clock;
    test::LoopbackServer m_server;
    LLMClient m_client;
};

// Read once our requests have ended, so that the count holds them.
TEST_F(VornelBaselineTest, VornelRequestNotesTheServersCountWhenItEnds) {
    // The server reports work in progress, so nothing here ever stops a server.
    m_server.on(
        "GET", QStringLiteral("/status"),
        test::HttpResponse::json(R"({"requests":{"submitted":5},"frontend":{"active":1}})"));
    // Puts a vornel-m1 executable that only exits 0 in the test home's .local/bin.
    const QString bin = test::home() + QStringLiteral("/.local/bin");
    QDir().mkpath(bin);
    QFile fake(bin + QStringLiteral("/vornel-m1"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nexit 0\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const LLMClient vornel{
        AIProvider::custom, m_server.url(QStringLiteral("/v1")), QStringLiteral("vornel-qwen"), {}};
    ASSERT_TRUE(Vornel::matches(vornel));
    unloader().begin(vornel);
    // Beginning a request alone does not query /status.
    EXPECT_EQ(m_server.count(QStringLiteral("/status")), 0) << "our request is not counted yet";
    unloader().end();
    // The status read happens after end() returns, so the test spins until the baseline equals the
    // server's submitted count of 5.
    EXPECT_TRUE(test::spinUntil([] { return Vornel::shared().baseline() == 5; }, 5000));
}

} // namespace
} // namespace nolvea

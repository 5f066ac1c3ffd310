#pragma once

#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/PythonHelper.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace nolvea::test {

// A service of the session bus held still (SIGSTOP), as a store that hangs, till it is let go
// (SIGCONT), at the latest when this ends, whatever the test's outcome.
class HeldService {
public:
    explicit HeldService(const QString& busName)
        : m_pid(pid_t(QDBusConnection::sessionBus().interface()->servicePid(busName).value())) {
        if (m_pid > 0) ::kill(m_pid, SIGSTOP);
    }
    ~HeldService() { release(); }
    HeldService(const HeldService&) = delete;
    HeldService& operator=(const HeldService&) = delete;

    bool held() const { return m_pid > 0; }
    void release() {
        if (m_pid > 0) ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid;
};

// The person's data in the session's real Evolution Data Server: the program's layer as it
// installs it, and another program (tests/helpers/eds_store.py) that writes and reads the
// store beside it. The store outlives each test: what a test makes is named uniquely.
class EdsFixture : public ::testing::Test {
protected:
    // A healthy store answers in a moment, but a loaded machine starts its services slowly:
    // these tests wait for it as long as it takes, and only a hang fails them.
    static constexpr std::chrono::milliseconds kPatient{100000};

    // The store's defaults are settings; this process keeps them in memory, so a test can
    // choose them without touching anyone's.
    static void SetUpTestSuite() { qputenv("GSETTINGS_BACKEND", "memory"); }
    void SetUp() override { LinuxPersonalData::install({}, kPatient); }
    void TearDown() override { Platform::reset(); }

    // `base` with a tag of this test's own.
    static QString unique(const QString& base) {
        return base + u' ' + QUuid::createUuid().toString(QUuid::Id128).left(8);
    }

    QString addSource(const QString& kind, const QString& name, QJsonObject more = {}) {
        more.insert(QStringLiteral("op"), QStringLiteral("add-source"));
        more.insert(QStringLiteral("kind"), kind);
        more.insert(QStringLiteral("name"), name);
        return store.request(more).toString();
    }
    void addItem(const QString& source, const QString& kind, const QString& ics) {
        store.request({{"op", "add-item"}, {"source", source}, {"kind", kind}, {"ics", ics}});
    }
    QStringList items(const QString& source, const QString& kind) {
        QStringList out;
        for (const auto& v :
             store.request({{"op", "items"}, {"source", source}, {"kind", kind}}).toArray())
            out << v.toString();
        return out;
    }
    QString defaultOf(const QString& kind) {
        return store.request({{"op", "defaults"}}).toObject().value(kind).toString();
    }

    PythonHelper store{QStringLiteral("eds_store.py")};
};

} // namespace nolvea::test

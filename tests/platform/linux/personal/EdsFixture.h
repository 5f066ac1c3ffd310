#pragma once

#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/PythonHelper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace nolvea::test {

// The person's data in the session's real Evolution Data Server: the program's layer as it
// installs it, and another program (tests/helpers/eds_store.py) that writes and reads the
// store beside it. The store outlives each test: what a test makes is named uniquely.
class EdsFixture : public ::testing::Test {
protected:
    // The store's defaults are settings; this process keeps them in memory, so a test can
    // choose them without touching anyone's.
    static void SetUpTestSuite() { qputenv("GSETTINGS_BACKEND", "memory"); }
    void SetUp() override { LinuxPersonalData::install(); }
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

#include "support/OwnFile.h"

#include "support/FileTree.h"
#include "support/NoFreeDescriptors.h"
#include "support/TestEnvironment.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace nolvea;
using Outcome = OwnFileRead::Outcome;

namespace {

// What can stand where the program expects one of its files.
enum class Thing { nothing, file, pipe, folder, socket, emptyFile, unreadableFile };

QString place(Thing thing, const QByteArray& content = "[1,2,3]") {
    const QString path = test::home() + QStringLiteral("/dados/arquivo.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QDir(path).removeRecursively();
    const QByteArray native = QFile::encodeName(path);
    switch (thing) {
    case Thing::nothing:
        break;
    case Thing::file:
        test::writeFile(path, content);
        break;
    case Thing::emptyFile:
        test::writeFile(path, {});
        break;
    case Thing::unreadableFile:
        test::writeFile(path, content, 0200);
        break;
    case Thing::pipe:
        ::mkfifo(native.constData(), 0600);
        break;
    case Thing::folder:
        QDir().mkpath(path);
        break;
    case Thing::socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
        break;
    }
    }
    return path;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Whatever stands at the path, the read comes back at once and says what it found; a pipe with
// no writer would hold a plain open() for good.
TEST(OwnFile, TellsWhatStoodAtThePathWithoutWaiting) {
    struct Case {
        Thing thing;
        qint64 limit;
        Outcome expected;
        QByteArray bytes;
    };
    const Case cases[] = {
        {Thing::nothing, 100, Outcome::missing, {}}, {Thing::file, 100, Outcome::read, "[1,2,3]"},
        {Thing::file, 7, Outcome::read, "[1,2,3]"},  {Thing::file, 6, Outcome::tooLarge, {}},
        {Thing::emptyFile, 100, Outcome::read, {}},  {Thing::pipe, 100, Outcome::notAFile, {}},
        {Thing::folder, 100, Outcome::notAFile, {}}, {Thing::socket, 100, Outcome::notAFile, {}},
    };
    for (const Case& c : cases) {
        const OwnFileRead read = readOwnFile(place(c.thing), c.limit);
        EXPECT_EQ(read.outcome, c.expected) << int(c.thing) << " limit " << c.limit;
        EXPECT_EQ(read.bytes, c.bytes) << int(c.thing);
        EXPECT_EQ(read.refused(),
                  c.expected == Outcome::notAFile || c.expected == Outcome::tooLarge);
    }
    if (::geteuid() != 0) { // root reads a file of mode 0200 all the same
        EXPECT_EQ(readOwnFile(place(Thing::unreadableFile), 100).outcome, Outcome::unreadable);
    }
}

// A file longer than its size said (as /proc's are) is still held to the limit, never cut short.
TEST(OwnFile, AFileLargerThanItsSizeSaidIsRefused) {
    EXPECT_EQ(readOwnFile(QStringLiteral("/proc/self/status"), 10).outcome, Outcome::tooLarge);
    EXPECT_TRUE(readOwnFile(QStringLiteral("/proc/self/status"), 1 << 20).ok());
}

// What was refused goes aside, the pipe and the folder too, so a fresh file can take the path;
// a copy set aside before, in the same second too, is never replaced.
TEST(OwnFile, WhatWasRefusedIsSetAsideBesideEveryEarlierCopy) {
    ManualClock clock(QDateTime(QDate(2026, 12, 9), QTime(8, 0), Qt::UTC));
    Clock::install(&clock);
    for (const Thing thing : {Thing::file, Thing::pipe, Thing::folder, Thing::socket}) {
        QDir(test::home() + QStringLiteral("/dados")).removeRecursively();
        const QString path = place(thing);
        const QString first = path + QStringLiteral(".bad-20261209T080000Z");
        test::writeFile(first, "antigo");
        EXPECT_EQ(setOwnFileAside(path), first + QStringLiteral("-2")) << int(thing);
        EXPECT_FALSE(QFileInfo::exists(path)) << int(thing);
        EXPECT_TRUE(QFileInfo(first + QStringLiteral("-2")).exists()) << int(thing);
        EXPECT_EQ(contents(first), "antigo") << int(thing);
    }
    // Three files in a row: each keeps what it held.
    QDir(test::home() + QStringLiteral("/dados")).removeRecursively();
    QStringList aside;
    for (const QByteArray content : {"um", "dois", "três"})
        aside << setOwnFileAside(place(Thing::file, content));
    EXPECT_EQ(aside.size(), 3);
    EXPECT_EQ(aside.removeDuplicates(), 0);
    EXPECT_EQ(contents(aside[0]), "um");
    EXPECT_EQ(contents(aside[2]), "três");
    EXPECT_EQ(setOwnFileAside(place(Thing::nothing)), QString());
    Clock::install(nullptr);
}

// A file that cannot be opened for now (no descriptor left) is told apart from one that will
// never be taken: it is not to be set aside.
TEST(OwnFile, AFileUnreadableForNowIsNotRefused) {
    const QString path = place(Thing::file);
    OwnFileRead read;
    {
        const test::NoFreeDescriptors exhausted;
        read = readOwnFile(path, 100);
    }
    EXPECT_EQ(read.outcome, Outcome::unreadable);
    EXPECT_FALSE(read.refused());
    EXPECT_TRUE(readOwnFile(path, 100).ok()) << "read once descriptors are free again";
}

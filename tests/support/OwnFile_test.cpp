#include "support/OwnFile.h"

#include "support/FileTree.h"
#include "support/TestEnvironment.h"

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
        EXPECT_EQ(read.refused(), c.expected != Outcome::read && c.expected != Outcome::missing);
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

// What was refused goes aside, the pipe and the folder too, so a fresh file can take the path.
TEST(OwnFile, WhatWasRefusedIsSetAsideAndThePathFreed) {
    for (const Thing thing : {Thing::file, Thing::pipe, Thing::folder, Thing::socket}) {
        const QString path = place(thing);
        test::writeFile(path + QStringLiteral(".descartado"), "antigo");
        EXPECT_EQ(setOwnFileAside(path), path + QStringLiteral(".descartado")) << int(thing);
        EXPECT_FALSE(QFileInfo::exists(path)) << int(thing);
        EXPECT_TRUE(QFileInfo(path + QStringLiteral(".descartado")).exists()) << int(thing);
        QFile::remove(path + QStringLiteral(".descartado"));
        QDir(path + QStringLiteral(".descartado")).removeRecursively();
    }
    EXPECT_EQ(setOwnFileAside(place(Thing::nothing)), QString());
}

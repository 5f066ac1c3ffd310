// The tests' private desktop session on a machine that has a whole desktop installed: its bus
// starts only the services the tests use, and everything the session's programs left behind
// (processes, mounts, files) ends with it.
#include "support/Async.h"
#include "support/Missing.h"
#include "support/ProcessState.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

TEST(TestSession, StartsOnlyItsOwnServicesAndEndsWhatWasLeft) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.path();
    // A service the desktop offers in a standard folder: the default session bus would start it.
    ASSERT_TRUE(QDir().mkpath(out + "/dados/dbus-1/services"));
    QFile service(out + "/dados/dbus-1/services/org.nolvea.Intruso.service");
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.nolvea.Intruso\nExec=/bin/sh -c 'touch " +
                  QFile::encodeName(out) + "/intruso-iniciado; exec sleep 600'\n");
    service.close();

    // What a session's program may leave: a process of its own session, and a file system
    // mounted in the session's folder (a document portal mounts one in the runtime folder).
    const QString script = QStringLiteral(R"(
        out=%1
        echo "$XDG_RUNTIME_DIR" >"$out/runtime"
        dbus-send --session --print-reply --dest=org.nolvea.Intruso / org.nolvea.Intruso.Ola \
          >/dev/null 2>"$out/intruso-erro"
        dbus-send --session --print-reply --dest=org.gnome.evolution.dataserver.Sources5 \
          / org.freedesktop.DBus.Peer.Ping >/dev/null 2>"$out/eds-erro" && echo sim >"$out/eds"
        setsid sleep 600 </dev/null >/dev/null 2>&1 &
        echo $! >"$out/sobra"
        mkdir "$XDG_RUNTIME_DIR/doc" && mount -t tmpfs nolvea-teste "$XDG_RUNTIME_DIR/doc" 2>/dev/null &&
          touch "$XDG_RUNTIME_DIR/doc/by-app" && echo sim >"$out/montado"
        exit 0
    )")
                               .arg(out);
    QProcess session;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", out + "/dados");
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::MergedChannels);
    session.start(QStringLiteral(NOLVEA_SOURCE_DIR "/scripts/test-session"),
                  {QStringLiteral("sh"), QStringLiteral("-c"), script});
    ASSERT_TRUE(session.waitForFinished(100000));
    const QByteArray printed = session.readAll();
    EXPECT_EQ(session.exitCode(), 0) << printed.constData();

    EXPECT_FALSE(QFile::exists(out + "/intruso-iniciado")) << "a desktop service was started";
    EXPECT_TRUE(read(out + "/intruso-erro").contains("ServiceUnknown"))
        << read(out + "/intruso-erro").constData();
    EXPECT_EQ(read(out + "/eds"), "sim") << read(out + "/eds-erro").constData();

    const QString runtime = QString::fromUtf8(read(out + "/runtime"));
    ASSERT_FALSE(runtime.isEmpty());
    const pid_t left = read(out + "/sobra").toInt();
    ASSERT_GT(left, 0);
    EXPECT_FALSE(nolvea::test::running(left)) << "a process of the session outlived it";
    EXPECT_FALSE(read("/proc/self/mounts").contains(QFile::encodeName(runtime)));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(runtime).path())) << printed.constData();
    if (read(out + "/montado") != "sim")
        NOLVEA_MISSING("the right to mount a tmpfs (root)") << "only the rest was shown";
}

} // namespace

// The real program with a named pipe in place of each file it keeps: a pipe that nobody writes
// holds a plain open() for good, on whichever thread opens it. The program starts, works and
// ends on SIGTERM all the same.
#include "app/DevRun.h"
#include "core/AppPaths.h"
#include "support/Async.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a fault takes this long; a busy machine does everything in time.
constexpr int kPipePatience = 90'000;

QString settingsFile() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/Falantorix/Nolvea.conf";
}

// Every file the program reads or writes of its own, but the settings.
QStringList ownFiles() {
    QStringList files;
    for (const char* name :
         {"history.json", "segredos.json", "mcp.json", "lembretes-avisados.json",
          "lembretes-na-agenda.json", "agent.log", "portal-teclado.token", "tts-server.log"})
        files << AppPaths::file(QString::fromLatin1(name));
    files << qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/nolvea.desktop";
    return files;
}

bool isPipe(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

void placePipe(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// Ends the program as the desktop does at logout: it must leave by itself, with status 0.
void endsOnSigterm(QProcess& nolvea) {
    nolvea.terminate();
    ASSERT_TRUE(nolvea.waitForFinished(kPipePatience)) << "did not end on SIGTERM";
    EXPECT_EQ(nolvea.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nolvea.exitCode(), 0);
}

} // namespace

// With its settings read, the program asks its model server at the start (the main thread's
// work, after the history, the keys, the integrations and the reminders are loaded) and ends on
// SIGTERM, every other file a pipe.
TEST(OwnFilesAsPipes, TheProgramStartsWorksAndEnds) {
    LoopbackServer model;
    model.setHandler(
        [](const HttpRequest&) { return HttpResponse::json(ScriptedModel::body("ok", {})); });
    configureModel("lmStudio", model.url(), "m");
    configureSetting("hasCompletedOnboarding", true);
    configureSetting("speakAnswers", false);
    for (const QString& path : ownFiles())
        placePipe(path);

    QProcess nolvea;
    nolvea.setProcessChannelMode(QProcess::ForwardedChannels);
    nolvea.start(nolveaProgram(), {});
    ASSERT_TRUE(nolvea.waitForStarted(kPipePatience));
    EXPECT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }, kPipePatience))
        << "the model server was never asked";
    const DevRun key = runNolvea({"--hotkey", "release"});
    EXPECT_EQ(key.status, 0) << key.errors.toStdString();
    endsOnSigterm(nolvea);
}

// A pipe in place of the settings is set aside at the start (after the program has taken
// SIGTERM as its own), and the program runs on its defaults until SIGTERM ends it.
TEST(OwnFilesAsPipes, APipeForTheSettingsIsSetAsideAndTheDefaultsServe) {
    placePipe(settingsFile());
    for (const QString& path : ownFiles())
        placePipe(path);

    QProcess nolvea;
    nolvea.setProcessChannelMode(QProcess::ForwardedChannels);
    nolvea.start(nolveaProgram(), {});
    ASSERT_TRUE(nolvea.waitForStarted(kPipePatience));
    ASSERT_TRUE(spinUntil([] { return !isPipe(settingsFile()); }, kPipePatience));
    const QFileInfo settings(settingsFile());
    EXPECT_FALSE(
        QDir(settings.absolutePath())
            .entryList({settings.fileName() + ".bad-*"}, QDir::System | QDir::Hidden | QDir::Files)
            .isEmpty());
    const DevRun key = runNolvea({"--hotkey", "release"});
    EXPECT_EQ(key.status, 0) << key.errors.toStdString();
    endsOnSigterm(nolvea);
}

// The real program with a named pipe in place of each file it keeps: a pipe that nobody writes
// holds a plain open() for good, on whichever thread opens it. The program starts, works and
// ends on SIGTERM all the same. And with a file of its own made huge by another program, under
// its cap: it answers a second start and ends on SIGTERM as without it.
#include "agent/ReminderAlarms.h"
#include "app/DevRun.h"
#include "core/AppPaths.h"
#include "core/HistoryStore.h"
#include "support/Async.h"
#include "support/HeardSpeech.h"
#include "support/LoopbackServer.h"
#include "support/Missing.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/VirtualMicrophone.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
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

namespace {

constexpr qint64 kHugeLog = qint64(400) << 20;

// Files of its own as another program may leave them, each under the cap at which the program
// sets a file aside unread.
void writeHistory() {
    QByteArray all = "[";
    for (int i = 0;; ++i) {
        const QByteArray entry =
            QStringLiteral(R"({"id":"%1","date":"2026-12-14T10:00:00Z","kind":"dictation",)"
                           R"("appName":"Editor","transcript":"fala %2","output":"Texto %2."})")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                .arg(i)
                .toUtf8();
        if (all.size() + entry.size() + 2 >= HistoryStore::kMaxFileBytes) break;
        if (i > 0) all += ',';
        all += entry;
    }
    all += ']';
    QFile file(AppPaths::file("history.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(all), all.size());
}

// Notes of the store's reminders, every one due in the last day; as an older version wrote them,
// without the store's uid, so that each rings from its note.
void writeReminderNotes() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray all = "[";
    for (int i = 0;; ++i) {
        const QByteArray note =
            QJsonDocument(
                QJsonObject{{"title", QStringLiteral("Lembrete %1").arg(i)},
                            {"at", now.addSecs(-3600 - i % 70'000).toString(Qt::ISODate)}})
                .toJson(QJsonDocument::Compact);
        if (all.size() + note.size() + 2 >= ReminderAlarms::kMaxFileBytes) break;
        if (i > 0) all += ',';
        all += note;
    }
    all += ']';
    QFile file(ReminderAlarms::storedRemindersFile(ReminderAlarms::defaultRaisedFile()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(all), all.size());
}

// A hole but for its last lines: made at once, and costs no room.
void writeHugeAgentLog() {
    QFile file(AppPaths::file("agent.log"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "2026-12-14T10:00:00Z uma linha de outro programa\n";
    const QByteArray tail = line.repeated(int((1 << 20) / line.size()));
    ASSERT_TRUE(file.resize(kHugeLog - tail.size()));
    ASSERT_TRUE(file.seek(kHugeLog - tail.size()));
    ASSERT_EQ(file.write(tail), tail.size());
}

// What the speech model's download left, a hole of `bytes`.
void writeModelPart(qint64 bytes) {
    const QString folder = AppPaths::file("whisper");
    QDir().mkpath(folder);
    QFile file(folder + "/ggml-tiny.bin.part");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
}

// The peak of the resident memory of `pid`, in MiB.
qint64 peakMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() >> 10;
    return -1;
}

// What the test drives the program to, while it runs.
struct Session {
    QProcess& nolvea;
    QProcessEnvironment env;
    QString errors;         // the program's standard error
    LoopbackServer& mirror; // of the speech models

    int hotkey(const QStringList& args) const {
        return runNolvea(QStringList{"--hotkey"} + args, env).status;
    }
    QString said() const {
        QFile file(errors);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// Bare settings in a fresh home, all but the test's own display, bus and audio.
void freshHome() {
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        QDir(qEnvironmentVariable(var)).removeRecursively();
        QDir().mkpath(qEnvironmentVariable(var));
    }
    QFile::setPermissions(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(AppPaths::support());
    configureSetting("hasCompletedOnboarding", true);
    configureSetting("playSounds", false); // the cues would be heard by the microphone
    configureSetting("speakAnswers", false);
}

// The audio server lists a running recording of this process: its microphone hears.
bool recordsSound(qint64 pid) {
    QProcess pactl;
    pactl.start("pactl", {"list", "source-outputs"});
    if (!pactl.waitForFinished(kPipePatience)) return false;
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    for (const QString& block :
         QString::fromUtf8(pactl.readAllStandardOutput()).split("Source Output #"))
        if (block.contains(ours) && block.contains("Corked: no")) return true;
    return false;
}

// An agent turn, spoken: it writes to the agent log, which is then cut back.
void askTheAgent(const Session& s) {
    if (!VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    ASSERT_EQ(s.hotkey({"press", "--agent"}), 0);
    HeardSpeech heard;
    ASSERT_TRUE(heard.listen());
    ASSERT_TRUE(spinUntil([&] { return recordsSound(s.nolvea.processId()); }, kPipePatience));
    ASSERT_TRUE(VirtualMicrophone::playAndWait(RecordedSpeech::goForwardPath()));
    ASSERT_TRUE(spinUntil([&] { return heard.isPastSpeech(); }, kPipePatience));
    ASSERT_EQ(s.hotkey({"release", "--agent"}), 0);
    ASSERT_TRUE(spinUntil(
        [&] {
            const qint64 size = QFileInfo(AppPaths::file("agent.log")).size();
            return size > 0 && size < kHugeLog;
        },
        kPipePatience))
        << "the agent log was not cut back\n"
        << s.said().toStdString();
}

} // namespace

// Each file read, or on its way to be, when the second start comes: the program answers it,
// and SIGTERM ends it. The seconds each took and the peak of memory are printed.
TEST(OwnFilesHuge, ASecondStartIsAnsweredAndSigtermEndsTheProgram) {
    const struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void(const Session&)> use;
        // Portuguese has no speech model here: a dictation fetches one.
        const char* locale = "pt-BR";
    } cases[] = {
        {"history.json of many small entries", writeHistory, [](const Session&) {}},
        {"reminder notes, all due, no notification service", writeReminderNotes,
         [](const Session& s) {
             // As many alarms tried as the notes kept: all of them, or the flood well begun.
             ASSERT_TRUE(spinUntil(
                 [&] { return s.said().count("Alarme do lembrete") >= ReminderAlarms::kMaxNotes; },
                 kPipePatience))
                 << "the alarms were not tried\n"
                 << s.said().left(2000).toStdString();
         }},
        {"agent.log of 400 MB", writeHugeAgentLog, askTheAgent, "en-US"},
        {"the speech model's part, within the model", [] { writeModelPart(70 << 20); },
         [](const Session& s) {
             ASSERT_EQ(s.hotkey({"press"}), 0);
             ASSERT_TRUE(s.mirror.waitForRequests(1, kPipePatience)) << s.said().toStdString();
         }},
        {"the speech model's part, of 8 GB", [] { writeModelPart(qint64(8) << 30); },
         [](const Session& s) {
             ASSERT_EQ(s.hotkey({"press"}), 0);
             ASSERT_TRUE(s.mirror.waitForRequests(1, kPipePatience)) << s.said().toStdString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHome();
        LoopbackServer model, mirror;
        model.setHandler([](const HttpRequest& r) {
            return HttpResponse::json(
                ScriptedModel::body(r.body.contains("\"tools\"") ? "Feito." : "ok", {}));
        });
        mirror.setHandler([](const HttpRequest&) { return HttpResponse::text("não há", 404); });
        configureModel("lmStudio", model.url(), "m");
        configureSetting("localeID", QString::fromLatin1(c.locale));
        c.write();

        QProcess nolvea;
        Session session{nolvea, QProcessEnvironment::systemEnvironment(), home() + "/erros.txt",
                        mirror};
        session.env.insert("NOLVEA_WHISPER_MODELS_URL", mirror.url("/espelho"));
        nolvea.setProcessEnvironment(session.env);
        nolvea.setStandardOutputFile(QProcess::nullDevice());
        nolvea.setStandardErrorFile(session.errors);
        nolvea.start(nolveaProgram(), {});
        ASSERT_TRUE(nolvea.waitForStarted(kPipePatience));
        ASSERT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }, kPipePatience))
            << "the program did not get to its model server";
        c.use(session);
        if (HasFatalFailure()) {
            nolvea.kill();
            nolvea.waitForFinished(kPipePatience);
            return;
        }

        QElapsedTimer clock;
        clock.start();
        const DevRun second = runNolvea({}, session.env);
        const double answered = clock.elapsed() / 1000.0;
        EXPECT_EQ(second.status, 0) << "the second start was not answered\n"
                                    << second.errors.toStdString();
        // The program alone takes about 50 MiB, with a speech model loaded about 170.
        const qint64 peak = peakMiB(nolvea.processId());
        EXPECT_LT(peak, 256) << "MiB at the peak";
        clock.restart();
        nolvea.terminate();
        const bool ended = nolvea.waitForFinished(kPipePatience);
        const double end = clock.elapsed() / 1000.0;
        if (!ended) {
            nolvea.kill();
            nolvea.waitForFinished(kPipePatience);
        }
        EXPECT_TRUE(ended) << "did not end on SIGTERM";
        EXPECT_EQ(nolvea.exitStatus(), QProcess::NormalExit);
        std::cout << "[ figures  ] " << c.what << ": second start answered in " << answered
                  << " s, ended " << end << " s after SIGTERM, peak " << peak << " MiB"
                  << std::endl;
    }
}

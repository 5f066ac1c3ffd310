// The real program started as the person starts it: push-to-talk dictation into another
// program's field, and a clean end on SIGTERM that takes its MCP servers along.
#include "app/DevRun.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/UserDefaults.h"
#include "support/Async.h"
#include "support/FrontApp.h"
#include "support/HeardSpeech.h"
#include "support/LoopbackServer.h"
#include "support/Missing.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/VirtualMicrophone.h"
#include "support/X11Keys.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <csignal>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// How long an event is waited for before the test gives up and says which: only a fault takes
// this long (a busy machine delivers everything in time), and it stays under the test's
// time-out.
constexpr int kPatience = 90'000;

// An MCP server that never reads its input, so it outlives its parent unless stopped.
const QString kServerSeconds = QStringLiteral("4242");

// The processes of that server started under this test's home, with the variables of each.
QHash<int, QByteArrayList> lingeringServers() {
    const QByteArray home = "HOME=" + QFile::encodeName(test::home());
    const QByteArrayList command{"sleep", kServerSeconds.toLatin1(), ""};
    QHash<int, QByteArrayList> pids;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile cmdline("/proc/" + pid + "/cmdline"), environ("/proc/" + pid + "/environ");
        if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly)) continue;
        const QByteArrayList variables = environ.readAll().split('\0');
        if (cmdline.readAll().split('\0') == command && variables.contains(home))
            pids.insert(pid.toInt(), variables);
    }
    return pids;
}

// The audio server lists a running recording of this process: its microphone hears.
bool recordsSound(qint64 pid) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(kPatience)) return false;
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    // One block a recording; a corked one hears nothing yet.
    for (const QString& block :
         QString::fromUtf8(pactl.readAllStandardOutput()).split(QStringLiteral("Source Output #")))
        if (block.contains(ours) && block.contains(QStringLiteral("Corked: no"))) return true;
    return false;
}

} // namespace

TEST(Application, DictatesIntoTheFrontApplicationAndEndsOnSigterm) {
    if (!VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    LoopbackServer model;
    model.setHandler([](const HttpRequest& r) {
        const bool heard = r.body.contains("go forward");
        return HttpResponse::json(ScriptedModel::body(heard ? "Go forward ten meters." : "ok", {}));
    });
    AppSettings& s = AppSettings::shared();
    s.setAiProvider(AIProvider::lmStudio);
    s.setServerURL(model.url());
    s.setModel("m");
    s.setAiCleanupEnabled(true);
    s.setPlaySounds(false); // the cues would be heard by the microphone
    s.setSpeakAnswers(false);
    s.setLocaleID("en-US");
    s.setHotkey(HotkeyChoice::rightCommand); // Super_R
    s.setHasCompletedOnboarding(true);       // its window would take the focus
    UserDefaults::standard().sync();
    QFile mcp(AppPaths::support() + "/mcp.json");
    ASSERT_TRUE(mcp.open(QIODevice::WriteOnly));
    const QJsonObject server{{"command", "sleep"}, {"args", QJsonArray{kServerSeconds}}};
    mcp.write(QJsonDocument(QJsonObject{{"mcpServers", QJsonObject{{"mudo", server}}}}).toJson());
    mcp.close();

    FrontApp front;
    ASSERT_TRUE(front.isReady());
    front.focus();

    QProcess nolvea;
    nolvea.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Set for every Qt program by many people on Wayland desktops: Nolvea's own windows stand
    // on the X server all the same, and the programs it starts keep the person's choice.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "wayland");
    nolvea.setProcessEnvironment(env);
    nolvea.start(nolveaProgram(), {});
    ASSERT_TRUE(nolvea.waitForStarted(kPatience));
    // The model monitor's first probe comes after the hotkey monitor has started.
    ASSERT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }, kPatience));

    // A recording beside the application's: the server hands both the sound at once.
    HeardSpeech heard;
    ASSERT_TRUE(heard.listen());
    ASSERT_TRUE(X11Keys::press("Super_R"));
    // Spoken once the microphone is open, as a person starts talking: on a busy machine the
    // press may take a moment to reach a freshly started application.
    ASSERT_TRUE(spinUntil([&] { return recordsSound(nolvea.processId()); }, kPatience));
    ASSERT_TRUE(VirtualMicrophone::playAndWait(RecordedSpeech::goForwardPath()));
    // The tail still travels through the audio server.
    ASSERT_TRUE(spinUntil([&] { return heard.isPastSpeech(); }, kPatience));
    ASSERT_TRUE(X11Keys::release("Super_R"));
    EXPECT_TRUE(spinUntil([&] { return front.text() == "Go forward ten meters."; }, kPatience))
        << front.text().toStdString();

    EXPECT_TRUE(spinUntil([] { return lingeringServers().size() == 1; }, kPatience));
    for (const QByteArrayList& variables : lingeringServers())
        EXPECT_TRUE(variables.contains("QT_QPA_PLATFORM=wayland"));

    nolvea.terminate();
    ASSERT_TRUE(nolvea.waitForFinished(kPatience));
    EXPECT_EQ(nolvea.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nolvea.exitCode(), 0);
    EXPECT_TRUE(spinUntil([] { return lingeringServers().isEmpty(); }, kPatience));
    for (int pid : lingeringServers().keys())
        ::kill(pid, SIGKILL);
    X11Keys::releaseAll();
}

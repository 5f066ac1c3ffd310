// The whole voice pipeline on the test display with nothing faked but the model: keys posted
// through XTest reach the real hotkey monitor, the real recorder hears the PulseAudio virtual
// microphone, pocketsphinx transcribes, and the text is pasted into another program's field.
#include "speech/VoiceController.h"

#include "agent/tools/ShortcutTools.h"
#include "ai/Warmup.h"
#include "app/VoiceServices.h"
#include "audio/AudioRecorder.h"
#include "core/AgentLog.h"
#include "core/AppPaths.h"
#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "core/Permissions.h"
#include "input/HotkeyMonitor.h"
#include "platform/Clipboard.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/XTestKeyPoster.h"
#include "speech/LiveTranscriber.h"
#include "speech/Speaker.h"
#include "support/Async.h"
#include "support/Clock.h"
#include "support/FrontApp.h"
#include "support/HeardSpeech.h"
#include "support/LoopbackServer.h"
#include "support/Missing.h"
#include "support/ProcessState.h"
#include "support/RecordedSpeech.h"
#include "support/ScriptedModel.h"
#include "support/TestEnvironment.h"
#include "support/VirtualMicrophone.h"
#include "support/VoiceRig.h"
#include "support/WindowManager.h"
#include "support/X11Keys.h"
#include "support/X11Wheel.h"
#include "support/fakes/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include <signal.h>

using namespace nolvea;
using namespace nolvea::test;
using Stage = AppState::Stage;

namespace {

const QString kCleaned = QStringLiteral("Go forward ten meters.");

QByteArray chatReply(const QString& content) {
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}})
        .toJson(QJsonDocument::Compact);
}

// The texts of a chat request's user messages.
QString userText(const QByteArray& body) {
    QString out;
    for (const auto& m : QJsonDocument::fromJson(body).object()["messages"].toArray())
        if (m.toObject()["role"].toString() == "user") out += m.toObject()["content"].toString();
    return out;
}

class VoiceEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        LinuxPlatform::install(AppPaths::file(QStringLiteral("pocketsphinx")));
    }

    void SetUp() override {
        if (!VirtualMicrophone::isAvailable())
            NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
        ASSERT_TRUE(heard.listen());
        ASSERT_TRUE(front.isReady());
        Clock::install(&clock);
        AppSettings& s = AppSettings::shared();
        s.setAiProvider(AIProvider::lmStudio);
        s.setServerURL(model.url());
        s.setModel("m");
        s.setAiCleanupEnabled(true);
        s.setAgentEnabled(true);
        s.setSpeakAnswers(false);
        s.setPlaySounds(false); // the cues would be heard by the microphone
        s.setLocaleID("en-US");
        s.setVocabulary({});
        // Super_R: a key the front application does nothing with.
        s.setHotkey(HotkeyChoice::rightCommand);
        model.setHandler([this](const HttpRequest& r) {
            if (isAgentRequest(r)) {
                std::lock_guard lock(repliesMutex);
                if (!agentReplies.empty()) {
                    HttpResponse next = std::move(agentReplies.front());
                    agentReplies.pop_front();
                    return next;
                }
            }
            const bool heard = userText(r.body).contains("go forward", Qt::CaseInsensitive);
            return HttpResponse::json(chatReply(heard ? kCleaned : QStringLiteral("ok")));
        });

        // As the application starts it.
        controller = std::make_unique<VoiceController>(state, s, std::make_unique<AudioRecorder>(),
                                                       std::make_unique<LiveTranscriber>(),
                                                       Speaker::shared(), services.services());
        controller->hotkeys().onKey = [this](const KeyEvent& e) {
            if (e.key == KeyEvent::Key::menu || e.key == KeyEvent::Key::rightSuper)
                ++(e.pressed ? triggerPresses : triggerReleases);
        };
        QObject::connect(&state, &AppState::levelsChanged, [this] { ++levelsHeard; });
        controller->hotkeys().setTrigger(s.hotkey());
        controller->hotkeys().start();
        ASSERT_TRUE(controller->hotkeys().isRunning());
        waitUntilTheTriggerIsKept();

        front.focus();
        front.setText({});
    }

    void TearDown() override {
        X11Keys::releaseAll();
        controller.reset();
        model.close(); // its handler reads the replies, which go before it would
        Clock::install(nullptr);
    }

    // Presses or lets go of the trigger and waits until the monitor has heard it (and the
    // controller acted on it): a busy machine delivers keys late.
    void press() {
        const int before = triggerPresses;
        ASSERT_TRUE(X11Keys::press(triggerKey));
        ASSERT_TRUE(spinUntil([&] { return triggerPresses > before; }, kPatience));
    }
    void release() {
        const int before = triggerReleases;
        ASSERT_TRUE(X11Keys::release(triggerKey));
        ASSERT_TRUE(spinUntil([&] { return triggerReleases > before; }, kPatience));
    }
    void waitForStage(Stage stage, int ms = kPatience) {
        ASSERT_TRUE(spinUntil([&] { return state.stage() == stage; }, ms))
            << "stage " << int(state.stage()) << ", status " << state.statusText().toStdString();
    }
    // A trigger pressed before the grab is in place would reach the application in front.
    void waitUntilTheTriggerIsKept() {
        ASSERT_TRUE(spinUntil([&] { return controller->hotkeys().isTriggerKept(); }, kPatience));
    }
    // Plays the recording into the microphone and waits for it to have travelled through.
    // Spoken once the microphone hears, as a person starts talking: a busy machine opens it a
    // while after listening began, and what is played before that is lost.
    void speak() {
        const int before = levelsHeard;
        ASSERT_TRUE(spinUntil([&] { return levelsHeard > before; }, kPatience))
            << "the microphone never opened";
        heard.restart();
        ASSERT_TRUE(VirtualMicrophone::playAndWait(RecordedSpeech::goForwardPath()));
        // The tail still travels through the audio server.
        ASSERT_TRUE(spinUntil([&] { return heard.isPastSpeech(); }, kPatience));
    }
    // The text arrives in the field; the paste ends once the clipboard is given back.
    void expectPasted(const QString& text) {
        ASSERT_TRUE(spinUntil([&] { return front.text() == text; }, kPatience))
            << "field \"" << front.text().toStdString() << "\", stage " << int(state.stage())
            << ", status " << state.statusText().toStdString() << ", heard "
            << state.liveText().toStdString() << ", cleanups asked " << cleanupRequests()
            << ", clipboard \""
            << Platform::get<Clipboard>().read().value("text/plain").toStdString() << "\""
            << ", keys the field had " << keysHad().toStdString();
        clock.advance(Clock::Duration(400));
        waitForStage(Stage::success);
    }
    // The keys the application in front was given since it was last asked.
    QString keysHad() {
        QStringList out;
        for (quint32 key : front.keysPressed())
            out << QString::number(key, 16);
        return out.join(u',');
    }
    int cleanupRequests() const {
        int n = 0;
        for (const HttpRequest& r : model.requests())
            if (!isAgentRequest(r) && !VoiceRig::isWarmup(r) &&
                userText(r.body).contains("go forward", Qt::CaseInsensitive))
                ++n;
        return n;
    }

    // A request of the agent, which offers its tools (its warm-ups aside).
    static bool isAgentRequest(const HttpRequest& r) {
        return !VoiceRig::isWarmup(r) && QJsonDocument::fromJson(r.body).object().contains("tools");
    }
    std::vector<QByteArray> agentRequests() const {
        std::vector<QByteArray> out;
        for (const HttpRequest& r : model.requests())
            if (isAgentRequest(r)) out.push_back(r.body);
        return out;
    }
    // The agent's answer to its next request.
    void answerAgent(const QString& text, const std::vector<ScriptedModel::Call>& calls = {}) {
        std::lock_guard lock(repliesMutex);
        agentReplies.push_back(HttpResponse::json(ScriptedModel::body(text, calls)));
    }
    // Holds the key with Control, speaks and lets go: a request for the agent.
    void askTheAgent() {
        press();
        waitForStage(Stage::listening);
        ASSERT_TRUE(X11Keys::press("Control_L"));
        ASSERT_TRUE(spinUntil([&] { return state.mode() == VoiceMode::agent; }, kPatience));
        ASSERT_TRUE(X11Keys::release("Control_L"));
        speak();
        clock.advance(Clock::Duration(500));
        release();
    }

    // How long an event is waited for before the test gives up and says which: only a fault
    // takes this long, and it stays under the test's own time-out.
    static constexpr int kPatience = 90'000;
    QByteArray triggerKey = "Super_R";
    int triggerPresses = 0, triggerReleases = 0; // as the monitor heard them
    int levelsHeard = 0;                         // a level comes with every buffer recorded
    ManualClock clock;
    AppState state;
    LoopbackServer model;
    FrontApp front{{.iconColor = "#3060c0"}};
    VoiceServices services{{clock, Permissions::shared(), Warmup::shared(), HistoryStore::shared(),
                            AgentLog::shared(), state}};
    std::unique_ptr<VoiceController> controller;
    // A recording beside the controller's: the server hands both the sound at once.
    HeardSpeech heard;
    std::mutex repliesMutex; // the model answers on the server's thread
    std::deque<HttpResponse> agentReplies;
};

} // namespace

// Hold, speak, release: the cleaned text lands in the other program's field, and the screen
// context names that program.
TEST_F(VoiceEndToEnd, HoldSpeakReleasePastesIntoTheFrontApplication) {
    press();
    waitForStage(Stage::listening);
    EXPECT_EQ(state.mode(), VoiceMode::dictation);
    EXPECT_EQ(state.targetAppName(), "NolveaFrontApp");
    EXPECT_EQ(state.targetAppIcon().value<QImage>().pixelColor(8, 8), QColor("#3060c0"));
    speak();
    // The words show while the key is still held.
    EXPECT_TRUE(spinUntil([&] { return state.liveText().startsWith("go"); }, kPatience))
        << state.liveText().toStdString();
    clock.advance(Clock::Duration(500));
    release();
    expectPasted(kCleaned);
    EXPECT_EQ(cleanupRequests(), 1);
    clock.advance(Clock::Duration(900));
    EXPECT_EQ(state.stage(), Stage::idle);
}

// The application in front answers the accessibility bus late (here: it is stopped as the key
// goes down, and goes on while the person speaks): its text before the caret still decides the
// joining, so the words do not stick to it.
TEST_F(VoiceEndToEnd, TextBeforeTheCaretReadLateStillJoinsTheWords) {
    if (!AtspiAccessibilityReader::busRuns()) NOLVEA_MISSING("the accessibility bus");
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(true));
    struct Restore {
        qint64 pid;
        ~Restore() {
            ::kill(pid_t(pid), SIGCONT);
            AtspiAccessibilityReader::setEnabled(false);
        }
    } restore{front.pid()};
    front.setText(QStringLiteral("Let me say"));
    ASSERT_EQ(::kill(pid_t(front.pid()), SIGSTOP), 0);
    ASSERT_TRUE(spinUntil([&] { return processState(front.pid()) == 'T'; }, kPatience));
    press();
    waitForStage(Stage::listening);
    speak();
    ASSERT_EQ(::kill(pid_t(front.pid()), SIGCONT), 0);
    clock.advance(Clock::Duration(500));
    release();
    expectPasted(QStringLiteral("Let me say ") + kCleaned);
}

// When the paste keystroke cannot be posted the dictation is a failure that says so, and the
// text waits on the real clipboard for the person to paste it by hand.
TEST_F(VoiceEndToEnd, APasteThatCannotBePostedLeavesTheTextOnTheClipboard) {
    struct Restore {
        std::shared_ptr<KeyPoster> working = Platform::find<KeyPoster>();
        ~Restore() { Platform::install<KeyPoster>(working); }
    } restore;
    // A display no test session takes (they count up from 90).
    Platform::install<KeyPoster>(std::make_shared<XTestKeyPoster>(QByteArray(":59999")));
    press();
    waitForStage(Stage::listening);
    speak();
    clock.advance(Clock::Duration(500));
    release();
    waitForStage(Stage::error, kPatience);
    EXPECT_EQ(state.statusText(),
              QStringLiteral(
                  "Não consegui colar: o texto está na área de transferência; cole com Ctrl+V"));
    EXPECT_EQ(front.text(), "");
    EXPECT_EQ(Platform::get<Clipboard>().read().value("text/plain"), kCleaned.toUtf8());
    clock.advance(Clock::Duration(400)); // no restoring of the earlier clipboard comes
    EXPECT_EQ(Platform::get<Clipboard>().read().value("text/plain"), kCleaned.toUtf8());
}

// A tap ends silently once the double-tap window has passed: nothing is pasted.
TEST_F(VoiceEndToEnd, ATapPastesNothing) {
    press();
    waitForStage(Stage::listening);
    release();
    EXPECT_EQ(state.stage(), Stage::listening);
    clock.advance(Clock::Duration(350));
    EXPECT_EQ(state.stage(), Stage::idle);
    EXPECT_EQ(state.errorCount(), 0);
    EXPECT_EQ(cleanupRequests(), 0);
    EXPECT_EQ(front.text(), "");
}

// A double tap listens without the key held; the third press ends it and the text goes in.
TEST_F(VoiceEndToEnd, ADoubleTapListensHandsFreeUntilTheThirdPress) {
    press();
    waitForStage(Stage::listening);
    release();
    clock.advance(Clock::Duration(100));
    press();
    EXPECT_TRUE(state.handsFree());
    release();
    speak();
    clock.advance(Clock::Duration(5000));
    EXPECT_EQ(state.stage(), Stage::listening);
    press();
    EXPECT_EQ(state.stage(), Stage::processing);
    release();
    expectPasted(kCleaned);
}

// Escape while listening cancels: the "Cancelado" outcome and nothing pasted, even after the
// key is let go.
TEST_F(VoiceEndToEnd, EscapeCancelsTheListening) {
    press();
    waitForStage(Stage::listening);
    ASSERT_TRUE(X11Keys::tap("Escape"));
    waitForStage(Stage::error);
    EXPECT_EQ(state.statusText(), QString::fromUtf8("Cancelado"));
    release();
    clock.advance(Clock::Duration(700));
    EXPECT_EQ(state.stage(), Stage::idle);
    EXPECT_EQ(cleanupRequests(), 0);
    EXPECT_EQ(front.text(), "");
}

// Control held while listening makes the request the agent's: it answers, nothing is pasted.
TEST_F(VoiceEndToEnd, ControlAsksTheAgent) {
    answerAgent("Andei dez metros.");
    QSignalSpy settled(controller.get(), &VoiceController::turnSettled);
    askTheAgent();
    waitForStage(Stage::answer, kPatience);
    EXPECT_EQ(state.mode(), VoiceMode::agent);
    EXPECT_EQ(state.answerText(), "Andei dez metros.");
    EXPECT_TRUE(state.lastRequest().startsWith("go forward")) << state.lastRequest().toStdString();
    ASSERT_EQ(agentRequests().size(), 1u);
    EXPECT_TRUE(userText(agentRequests()[0]).contains("go forward"));
    EXPECT_EQ(cleanupRequests(), 0);
    ASSERT_TRUE(spinUntil([&] { return settled.count() == 1; }, kPatience));
    EXPECT_EQ(front.text(), "");
}

// An action the agent asks to run waits for the card: approved it runs, declined it does not.
TEST_F(VoiceEndToEnd, AnActionRunsOnlyWhenApproved) {
    AppSettings::shared().setConfirmActions(true);
    const QString marker = home() + "/marca";
    QDir().mkpath(ShortcutTools::folder());
    QFile script(ShortcutTools::folder() + "/Marcar");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho feito > \"$HOME/marca\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve);
        QFile::remove(marker);
        answerAgent({}, {{"c1", "run_shortcut", R"({"name":"Marcar"})"}});
        askTheAgent();
        waitForStage(Stage::confirming, kPatience);
        ASSERT_TRUE(state.pendingAction());
        controller->resolveConfirmation(approve); // the card's buttons
        if (approve) {
            waitForStage(Stage::success);
            EXPECT_TRUE(QFile::exists(marker));
        } else {
            waitForStage(Stage::error);
            EXPECT_EQ(state.statusText(), "Cancelado");
            EXPECT_FALSE(QFile::exists(marker));
        }
        clock.advance(Clock::Duration(3000));
        EXPECT_EQ(state.stage(), Stage::idle);
    }
    EXPECT_EQ(front.text(), "");
}

// A spoken answer that asks something listens for the reply without the key: the reply is
// heard through the microphone, ends with the silence after it and goes to the agent with
// the conversation so far.
TEST_F(VoiceEndToEnd, AnAnswerThatAsksListensForTheReply) {
    AppSettings& s = AppSettings::shared();
    s.setSpeakAnswers(true);
    s.setVoiceEngine(VoiceEngine::apple);
    s.setFollowUpMode(FollowUpMode::whenAsked);
    answerAgent("Quer que eu ande mais dez metros?");
    answerAgent("Pronto.");
    askTheAgent();
    waitForStage(Stage::answer, kPatience);

    // The desktop's voice says the answer; listening begins when it is done.
    ASSERT_TRUE(spinUntil([&] { return controller->isFollowUpListening(); }, kPatience))
        << "stage " << int(state.stage());
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_TRUE(state.handsFree());
    EXPECT_TRUE(state.awaitingReply());
    // The silence watcher runs on the test's clock, in step with the sound the controller's
    // own microphone delivered (one level a buffer): a busy machine hands it on later than to
    // the test's recording, and the watcher would judge sound it has not had yet.
    const int rate = PulseAudioInput().format().sampleRate;
    ASSERT_GT(rate, 0);
    const int buffersATick =
        (rate / 10 + AudioRecorder::kFramesPerBuffer - 1) / AudioRecorder::kFramesPerBuffer;
    auto tick = [&] {
        const int until = levelsHeard + buffersATick;
        ASSERT_TRUE(spinUntil(
            [&] { return levelsHeard >= until || state.stage() != Stage::listening; }, kPatience));
        clock.advance(Clock::Duration(100));
    };
    const int before = levelsHeard;
    ASSERT_TRUE(spinUntil([&] { return levelsHeard > before; }, kPatience))
        << "the microphone never opened";
    for (int i = 0; i < 5; ++i)
        tick();
    ASSERT_TRUE(VirtualMicrophone::play(RecordedSpeech::goForwardPath()));
    for (int i = 0; i < 300 && state.stage() == Stage::listening; ++i)
        tick();
    EXPECT_NE(state.stage(), Stage::listening);
    waitForStage(Stage::answer, kPatience);

    EXPECT_EQ(state.answerText(), "Pronto.");
    EXPECT_EQ(state.conversationTurns(), 2);
    ASSERT_EQ(agentRequests().size(), 2u);
    EXPECT_TRUE(
        QString::fromUtf8(agentRequests()[1]).contains("Quer que eu ande mais dez metros?"));
    EXPECT_TRUE(userText(agentRequests()[1]).contains("go forward"));
    controller->dismissAnswer();
}

// The default key, under a window manager, into a plain text field: the Menu key would open the
// field's context menu, which would take the posted paste for itself.
TEST_F(VoiceEndToEnd, TheDefaultKeyDictatesIntoAFieldUnderAWindowManager) {
    WindowManager manager;
    ASSERT_TRUE(manager.isRunning());
    controller->hotkeys().setTrigger(HotkeyChoice::fn);
    waitUntilTheTriggerIsKept();
    triggerKey = "Menu";
    front.focus();
    press();
    waitForStage(Stage::listening);
    speak();
    clock.advance(Clock::Duration(500));
    release();
    expectPasted(kCleaned);
    // Typing goes on in the field, not in a menu.
    ASSERT_TRUE(X11Keys::tap("x"));
    EXPECT_TRUE(spinUntil([&] { return front.text() == kCleaned + "x"; }, kPatience))
        << front.text().toStdString();
}

// Dictation after dictation into a field that already holds text, with the default key under a
// window manager: holding the key leaves the field its focus and caret, so each time the text
// before the caret is read and the words are joined to it, never glued.
TEST_F(VoiceEndToEnd, DictationsInARowAreJoinedToTheTextBeforeTheCaret) {
    if (!AtspiAccessibilityReader::busRuns()) NOLVEA_MISSING("the accessibility bus");
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(true));
    struct Restore {
        ~Restore() { AtspiAccessibilityReader::setEnabled(false); }
    } restore;
    WindowManager manager;
    ASSERT_TRUE(manager.isRunning());
    controller->hotkeys().setTrigger(HotkeyChoice::fn);
    waitUntilTheTriggerIsKept();
    triggerKey = "Menu";
    front.focus();
    const QByteArray id = "0x" + QByteArray::number(front.windowId(), 16);
    ASSERT_TRUE(spinUntil(
        [&] { return WindowManager::rootProperty("_NET_ACTIVE_WINDOW").trimmed().endsWith(id); },
        kPatience));
    // Whether the field's window holds the keyboard focus, as the window system last told it:
    // a move of the pointer over it arrives after every focus change made before.
    int step = 0;
    const auto focusedNow = [&] {
        const int before = front.pointerMoves().first;
        X11Wheel().move(QPoint(300 + ++step % 2 * 10, 200));
        std::pair<int, bool> seen;
        EXPECT_TRUE(spinUntil(
            [&] {
                seen = front.pointerMoves();
                return seen.first > before;
            },
            kPatience));
        return seen.second;
    };
    ASSERT_TRUE(focusedNow());
    struct Join {
        QString before;
        QString after;
    };
    const QList<Join> joins{
        {"abc", "abc " + kCleaned},
        {"you.", "you. " + kCleaned},
        {"Second line (", "Second line (" + kCleaned},
    };
    for (int i = 0; i < 20 && !HasFailure(); ++i) {
        const Join& join = joins[i % joins.size()];
        SCOPED_TRACE(
            QStringLiteral("dictation %1 after \"%2\"").arg(i + 1).arg(join.before).toStdString());
        front.setText(join.before);
        press();
        waitForStage(Stage::listening);
        EXPECT_TRUE(focusedNow()) << "the field lost its focus while the key was held";
        speak();
        clock.advance(Clock::Duration(500));
        release();
        expectPasted(join.after);
        clock.advance(Clock::Duration(900));
        waitForStage(Stage::idle);
    }
}

// A dictation whose audio server goes away while the person speaks, with the real recorder
// on an audio server of the test's own, killed mid-sentence.
#include "speech/VoiceController.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "core/HistoryStore.h"
#include "platform/linux/PulseAudioInput.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/OwnAudioServer.h"
#include "support/RecordedSpeech.h"
#include "support/VirtualMicrophone.h"
#include "support/VoiceRig.h"

#include <QFile>
#include <gtest/gtest.h>

#include <mutex>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

// The program and the player speak to this test's server; the session's is given back after.
class OwnServerAddress {
public:
    explicit OwnServerAddress(const QString& address)
        : m_before(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", QFile::encodeName(address));
    }
    ~OwnServerAddress() { qputenv("PULSE_SERVER", m_before); }

private:
    QByteArray m_before;
};

// The program's warnings, from whichever thread said them.
std::mutex warningsLock;
QStringList warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg) return;
    std::lock_guard lock(warningsLock);
    warnings << message;
}

} // namespace

// The words heard before the server died are pasted once the key goes up and kept in the
// history, and the person reads first that the recording was cut; the log says what stopped
// and why.
TEST(AudioServerLoss, WordsHeardBeforeTheAudioServerDiedArePasted) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    test::OwnAudioServer server;
    const OwnServerAddress address(server.address());
    ASSERT_TRUE(server.start());
    test::VoiceRig rig(std::make_unique<PulseAudioInput>(), nullptr);
    AppSettings::shared().setAiCleanupEnabled(false);
    AppState& state = rig.state();
    const int historyBefore = int(HistoryStore::shared().entries().size());
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);

    rig.controller().triggerDown();
    ASSERT_EQ(state.stage(), Stage::listening);
    // Spoken once the microphone hears, as a person starts talking at the cue.
    ASSERT_TRUE(test::spinUntil([&] { return state.listeningSince().has_value(); }, 60000));
    ASSERT_TRUE(test::VirtualMicrophone::play(test::RecordedSpeech::goForwardPath()));
    ASSERT_TRUE(test::spinUntil([&] { return !state.liveText().trimmed().isEmpty(); }, 60000))
        << "nothing heard";
    server.end();

    // Processing begins at once; the text waits for the key to go up.
    ASSERT_TRUE(test::spinUntil([&] { return state.stage() != Stage::listening; }, 60000));
    rig.controller().triggerUp();
    ASSERT_TRUE(rig.waitForStage(Stage::error)) << state.statusText().toStdString();
    ASSERT_EQ(rig.pasted.size(), 1);
    const QString heard = rig.pasted.first();
    EXPECT_TRUE(heard.startsWith(QStringLiteral("go"))) << heard.toStdString();
    EXPECT_EQ(state.statusText(),
              QStringLiteral("O sistema de áudio falhou ao gravar; o que ouvi antes foi colado"));
    ASSERT_EQ(int(HistoryStore::shared().entries().size()), historyBefore + 1);
    EXPECT_EQ(HistoryStore::shared().entries().first().output, heard);
    qInstallMessageHandler(previous);
    std::lock_guard lock(warningsLock);
    const QStringList cut =
        warnings.filter(QStringLiteral("Gravação do microfone interrompida após"));
    ASSERT_EQ(cut.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(cut[0].contains(QStringLiteral("o servidor de áudio deixou de entregar o som (")))
        << cut[0].toStdString();
}

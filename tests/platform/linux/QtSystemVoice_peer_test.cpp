#include "platform/linux/QtSystemVoice.h"

#include "core/AppSettings.h"
#include "platform/linux/QtAudioPlayer.h"
#include "speech/Speaker.h"
#include "speech/TTSServer.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/SpeechServerScript.h"
#include "support/VirtualMicrophone.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

using namespace nolvea;

namespace {
// The desktop's synthesizer starts its speech module on first use: slow on a loaded machine.
constexpr int kPatience = 60'000;
} // namespace

// The desktop's synthesizer (speech-dispatcher with espeak-ng) speaks and reports its end.
TEST(QtSystemVoice, SpeaksAndReportsTheEnd) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    QtSystemVoice voice;
    int done = 0;
    voice.speak(QStringLiteral("Olá, tudo bem?"), {}, 1.2, [&] { ++done; });
    ASSERT_TRUE(test::spinUntil([&] { return done == 1; }, kPatience));
    EXPECT_FALSE(voice.isSpeaking());

    voice.speak(QStringLiteral("Uma frase que será interrompida antes do fim."), {}, 1.0,
                [&] { ++done; });
    voice.stop();
    EXPECT_EQ(done, 2);

    // Stopped speech is over at once, though the synthesizer tells of it a moment later: a
    // second Escape right after the first then dismisses instead of stopping again.
    // speech-dispatcher carries out a cancel on its own thread: on a busy machine it may also
    // take the message said right behind it, which then never starts. Such a message is said
    // again (each try ends with our stop, and its end is counted).
    bool speaking = false;
    int tries = 0;
    while (!speaking && tries < 3) {
        ++tries;
        voice.speak(QStringLiteral("Outra frase longa, que também será interrompida no meio."), {},
                    1.0, [&] { ++done; });
        speaking = test::spinUntil([&] { return voice.isSpeaking(); }, 15000);
        if (!speaking) voice.stop();
    }
    ASSERT_TRUE(speaking);
    voice.stop();
    EXPECT_EQ(done, 2 + tries);
    EXPECT_FALSE(voice.isSpeaking());
}

// With no neural server to be had, the answer is spoken by the system voice.
TEST(QtSystemVoice, SpeakerFallsBackToTheSystemVoice) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    AppSettings::shared().setVoiceEngine(VoiceEngine::neural);
    TTSServer::Options o;
    o.port = test::SpeechServerScript::freePort();
    o.program = QStringLiteral("/nonexistent/env");
    TTSServer server(o);
    auto voice = std::make_shared<QtSystemVoice>();
    Speaker speaker(voice, std::make_unique<QtAudioPlayer>(), &server, &AppSettings::shared());
    bool spoke = false, done = false;
    speaker.speak(QStringLiteral("Servidor fora do ar."), [&] { done = true; });
    ASSERT_TRUE(test::spinUntil(
        [&] {
            spoke = spoke || voice->isSpeaking();
            return done;
        },
        kPatience));
    EXPECT_TRUE(spoke);
    EXPECT_EQ(server.status().kind(), TTSServer::Status::Kind::failed);
}

// The desktop's synthesizer, with what it was asked to say kept.
class HeardSystemVoice final : public SystemVoice {
public:
    void speak(const QString& text, const QString& voiceID, double rate,
               std::function<void()> done) override {
        said << text;
        m_voice.speak(text, voiceID, rate, std::move(done));
    }
    void stop() override { m_voice.stop(); }
    bool isSpeaking() const override { return m_voice.isSpeaking(); }

    QStringList said;

private:
    QtSystemVoice m_voice;
};

// When the neural voice cannot start, the system voice says so, once, before the answer; once
// the neural voice has spoken again, a new failure is told again.
TEST(QtSystemVoice, SpeakerSaysOnceWhyTheSystemVoiceSpeaks) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    if (test::SpeechServerScript::machineHasUv()) GTEST_SKIP() << "uv is installed here";
    AppSettings::shared().setVoiceEngine(VoiceEngine::neural);
    TTSServer::Options o;
    o.port = test::SpeechServerScript::freePort();
    o.pollInterval = std::chrono::milliseconds(20);
    TTSServer server(o);
    auto voice = std::make_shared<HeardSystemVoice>();
    Speaker speaker(voice, std::make_unique<QtAudioPlayer>(), &server, &AppSettings::shared());
    const auto say = [&](const QString& text) {
        bool done = false;
        speaker.speak(text, [&] { done = true; });
        return test::spinUntil([&] { return done; }, kPatience);
    };

    ASSERT_TRUE(say(QStringLiteral("Primeira resposta.")));
    ASSERT_TRUE(say(QStringLiteral("Segunda resposta.")));
    EXPECT_EQ(voice->said, (QStringList{QStringLiteral("A voz neural precisa do uv, que não está "
                                                       "instalado; falo com a voz do sistema. "
                                                       "Primeira resposta."),
                                        QStringLiteral("Segunda resposta.")}));

    // The neural voice speaks again, then its server is gone for another reason.
    test::SpeechServerScript::install(test::SpeechServerScript::Mode::serve);
    ASSERT_TRUE(say(QStringLiteral("Pela voz neural.")));
    EXPECT_EQ(voice->said.size(), 2);
    server.stop();
    ASSERT_TRUE(test::spinUntil([&] {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), o.port);
        return !socket.waitForConnected(1000); // refused once the old server is gone
    }));
    test::SpeechServerScript::install(test::SpeechServerScript::Mode::exitAtOnce);
    ASSERT_TRUE(say(QStringLiteral("Terceira resposta.")));
    ASSERT_TRUE(say(QStringLiteral("Quarta resposta.")));
    EXPECT_EQ(voice->said.mid(2),
              (QStringList{QStringLiteral("A voz neural não iniciou; falo com a voz do sistema. "
                                          "Terceira resposta."),
                           QStringLiteral("Quarta resposta.")}));
    test::SpeechServerScript::remove();
    AppSettings::shared().setVoiceEngine(VoiceEngine::apple);
}

// Of espeak-ng's many voices of a language, the voices themselves are offered (not their
// "+variant" copies): MBROLA's recorded ones first, and of each kind those of the language's
// own country first.
TEST(QtSystemVoice, OffersTheVoicesOfTheLanguageBestFirst) {
    using Voice = SystemVoice::Voice;
    auto described = [](const std::vector<Voice>& voices) {
        QStringList out;
        for (const Voice& v : voices) {
            EXPECT_EQ(v.identifier, v.name);
            out << v.name + (v.quality == SystemVoice::Quality::enhanced ? " *" : "");
        }
        return out;
    };
    struct Case {
        const char* locale;
        QStringList engine;
        QStringList offered; // " *": enhanced
    };
    const QList<Case> cases{
        {"pt-BR",
         {"Portuguese (Portugal)", "Portuguese (Portugal)+Annie", "Portuguese (Brazil)",
          "Portuguese (Brazil)+Andy"},
         {"Portuguese (Brazil)", "Portuguese (Portugal)"}},
        {"pt-BR",
         {"Portuguese (Portugal)", "portugal-mbrola-1", "Portuguese (Brazil)", "brazil-mbrola-4",
          "br4"},
         {"brazil-mbrola-4 *", "portugal-mbrola-1 *", "Portuguese (Brazil)",
          "Portuguese (Portugal)", "br4"}},
        {"pt-PT",
         {"Portuguese (Brazil)", "Portuguese (Portugal)"},
         {"Portuguese (Portugal)", "Portuguese (Brazil)"}},
        {"en-US",
         {"English (Caribbean)", "English (America)"},
         {"English (Caribbean)", "English (America)"}},
        {"de-DE", {"German+Max"}, {}},
        {"it-IT", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(QtSystemVoice::offered(c.engine, QString::fromUtf8(c.locale))),
                  c.offered)
            << c.locale;
}

// The automatic voice is Brazilian; a chosen one is used, whatever its language, and leaving
// it for the automatic choice really leaves it.
TEST(QtSystemVoice, SpeaksWithTheChosenVoiceOrTheBestBrazilianOne) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    QtSystemVoice voice;
    const auto brazil = voice.voices(QStringLiteral("pt-BR"));
    ASSERT_FALSE(brazil.empty()) << "speech-dispatcher with espeak-ng speaks Portuguese";
    EXPECT_EQ(brazil.front().name, QStringLiteral("Portuguese (Brazil)"));
    const auto english = voice.voices(QStringLiteral("en-US"));
    ASSERT_FALSE(english.empty());

    int done = 0;
    auto say = [&](const QString& id) {
        const int before = done;
        voice.speak(QStringLiteral("Oi."), id, 1.4, [&] { ++done; });
        const QString used = voice.voiceName();
        EXPECT_TRUE(test::spinUntil([&] { return done == before + 1; }, kPatience));
        return used;
    };
    EXPECT_EQ(say({}), QStringLiteral("Portuguese (Brazil)"));
    EXPECT_EQ(say(QStringLiteral("Portuguese (Portugal)")),
              QStringLiteral("Portuguese (Portugal)"));
    EXPECT_EQ(say(english.front().identifier), english.front().name);
    EXPECT_EQ(say({}), QStringLiteral("Portuguese (Brazil)"));
    EXPECT_EQ(say(QStringLiteral("Nenhuma voz com este nome")),
              QStringLiteral("Portuguese (Brazil)"));
}

// After voices were installed, the running speech-dispatcher reloads and the voices are asked
// for again on a new connection; speaking goes on as before.
TEST(QtSystemVoice, ForgottenVoicesAreListedAgainFromAReloadedServer) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    QtSystemVoice voice;
    const auto before = voice.voices(QStringLiteral("pt-BR"));
    ASSERT_FALSE(before.empty());
    voice.forgetVoices();
    EXPECT_EQ(voice.voices(QStringLiteral("pt-BR")), before);
    bool done = false;
    voice.speak(QStringLiteral("Oi."), {}, 1.4, [&] { done = true; });
    EXPECT_TRUE(test::spinUntil([&] { return done; }, kPatience));
}

// Voices are listed without the caller waiting for the synthesizer: the answer comes from the
// event loop, the same list `voices` gives, once for all who asked meanwhile; a voice gone
// before the answer drops it.
TEST(QtSystemVoice, ListsTheVoicesWithoutMakingTheCallerWait) {
    if (!test::VirtualMicrophone::isAvailable())
        NOLVEA_MISSING("the test session's PulseAudio server and its microphone");
    using Voices = std::vector<SystemVoice::Voice>;
    {
        auto gone = std::make_unique<QtSystemVoice>();
        gone->listVoices(QStringLiteral("pt-BR"), [](Voices) { ADD_FAILURE() << "answered"; });
        gone.reset();
    }
    QtSystemVoice voice;
    std::vector<Voices> answers;
    for (int i = 0; i < 2; ++i)
        voice.listVoices(QStringLiteral("pt-BR"), [&](Voices v) { answers.push_back(v); });
    EXPECT_TRUE(answers.empty()) << "the first listing is asked off the main thread";
    ASSERT_TRUE(test::spinUntil([&] { return answers.size() == 2; }, kPatience));
    ASSERT_FALSE(answers[0].empty());
    EXPECT_EQ(answers[0].front().name, QStringLiteral("Portuguese (Brazil)"));
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(voice.voices(QStringLiteral("pt-BR")), answers[0]);

    // Known voices come at once; forgotten ones are asked again.
    voice.listVoices(QStringLiteral("pt-BR"), [&](Voices v) { answers.push_back(v); });
    EXPECT_EQ(answers.size(), 3u);
    voice.forgetVoices();
    voice.listVoices(QStringLiteral("pt-BR"), [&](Voices v) { answers.push_back(v); });
    EXPECT_EQ(answers.size(), 3u);
    ASSERT_TRUE(test::spinUntil([&] { return answers.size() == 4; }, kPatience));
    EXPECT_EQ(answers[3], answers[0]);
}

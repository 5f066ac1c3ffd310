#include "platform/linux/SpeechEngineChoice.h"

#include "platform/linux/PocketsphinxEngine.h"
#include "support/TinyWhisperModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nolvea;
using nolvea::test::TinyWhisperModel;

// Per locale: a model on this machine first (a whisper model, then pocketsphinx, whose
// Debian model is English); then whisper, which fetches its model; and a recognizer comes
// from the engine that was chosen.
TEST(SpeechEngineChoice, TakesTheFirstEngineWithAModelForTheLocale) {
    enum Models { none, multilingual, englishOnly };
    struct Case {
        Models models;
        const char* locale;
        const char* engine; // empty: unsupported
        bool installed;
    } cases[] = {
        {none, "en-US", "pocketsphinx", true}, // English needs no download
        {none, "pt-BR", "whisper", false},
        {none, "fr_FR.UTF-8", "whisper", false},
        {none, "xx-YY", "", false}, // a language whisper does not know
        {multilingual, "pt-BR", "whisper", true},
        {multilingual, "en-US", "whisper", true},
        {multilingual, "fr_FR.UTF-8", "whisper", true},
        {englishOnly, "en-US", "whisper", true},
        {englishOnly, "pt-BR", "whisper", false},
        {englishOnly, "", "whisper", true}, // no locale set: English
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " with models " + std::to_string(c.models));
        QTemporaryDir whisper;
        if (c.models != none) {
            ASSERT_TRUE(QFile::copy(TinyWhisperModel::sharedPath(c.models == multilingual),
                                    whisper.filePath(QStringLiteral("ggml-modelo.bin"))));
        }
        auto choice =
            SpeechEngineChoice::standard(whisper.path(), {PocketsphinxEngine::systemModels()});
        const QString locale = QString::fromUtf8(c.locale);
        EXPECT_EQ(choice->engineFor(locale), QString::fromUtf8(c.engine));
        const auto supported = choice->supportedLocale(locale);
        ASSERT_EQ(supported.has_value(), *c.engine != 0);
        if (!supported) continue;
        EXPECT_EQ(choice->isInstalled(*supported), c.installed);
        if (!c.installed) continue;
        const auto recognizer = choice->open(*supported);
        ASSERT_TRUE(recognizer);
        // Whisper takes float samples, pocketsphinx 16-bit ones.
        EXPECT_EQ(recognizer->format().sample, QString::fromUtf8(c.engine) == "whisper"
                                                   ? AudioFormat::Sample::float32
                                                   : AudioFormat::Sample::int16);
    }
}

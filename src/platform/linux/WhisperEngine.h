#pragma once

#include "platform/SpeechEngine.h"
#include "platform/linux/KnownWhisperModel.h"
#include "support/Clock.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace nolvea {

class WhisperModelDownloader;

// Speech recognition with whisper.cpp, from the ggml models in one folder (`<data>/whisper`).
// A multilingual model serves every language whisper knows; an English-only one (".en")
// only English. With a downloader, a language whisper knows but no model in the folder
// serves is supported and not installed: installing fetches the standard model. A model is
// loaded on first use, kept while used, and freed after a minute without use. Partial text
// comes from decoding the audio heard so far every so often, on the thread that feeds the
// recognizer; the final text from the whole recording. A partial decode under way when the
// input ends stops where it is, so the final one begins at once.
//
// Threads: models are opened and decoded on the transcriptions' threads; the one model in memory
// is shared under a mutex, loaded under a second one so that asking never waits for a load. Its
// idle timer is the main thread's: a release posts there. A recognizer may be the last owner
// of the cache on its own thread; the timer then goes to the main thread to be dropped.
class WhisperEngine final : public SpeechEngine {
public:
    struct Options {
        // The least audio, and the least time, between two partial decodes.
        Clock::Duration partialInterval{750};
        // Unused models are freed after this.
        Clock::Duration idlePeriod{60'000};
        // 0: half this machine's cores, at most four, fewer when it is busy.
        int threads = 0;
        // Fetches a model for a language that has none; without one, only the models in the
        // folder serve.
        std::shared_ptr<WhisperModelDownloader> downloader{};
        // The model fetched.
        KnownWhisperModel download = KnownWhisperModel::standard();
        // Called on the loading thread as a model file starts to be read.
        std::function<void(const QString& path)> onLoading{};
    };

    explicit WhisperEngine(QString modelFolder);
    WhisperEngine(QString modelFolder, Options options);
    ~WhisperEngine() override;

    std::optional<QString> supportedLocale(const QString& localeID) override;
    bool isInstalled(const QString& locale) override;
    // Blocks until the model is in the folder; throws `SpeechModelError`.
    void install(const QString& locale) override;
    std::unique_ptr<SpeechRecognizer> open(const QString& locale) override;

    // The model file that would serve `localeID`, or empty.
    QString modelFor(const QString& localeID) const;
    // The file `install` would fetch for `localeID` ("ggml-base.bin"), or empty when a model
    // is there or none can be fetched.
    QString downloadFor(const QString& localeID) const;
    // Whether a model is in memory now. Never waits for a load under way.
    bool isLoaded() const;
    // The decoding threads when the options leave them to the engine.
    static int defaultThreads();

    struct Cache;

private:
    QString m_folder;
    Options m_options;
    std::shared_ptr<Cache> m_cache;
};

} // namespace nolvea

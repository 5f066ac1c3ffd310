#include "platform/linux/WhisperEngine.h"

#include "platform/SpeechEngineError.h"
#include "platform/linux/WhisperModelFile.h"
#include "speech/LiveTranscriber.h"
#include "support/Async.h"
#include "support/Printers.h"
#include "support/RecordedSpeech.h"
#include "support/TinyWhisperModel.h"
#include "support/fakes/ManualClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace nolvea;
using nolvea::test::await;
using nolvea::test::TinyWhisperModel;

namespace {

// A folder of whisper models holding the given files.
struct ModelFolder {
    QTemporaryDir dir;

    QString path() const { return dir.path(); }

    void add(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void addTiny(const QString& name, bool multilingual = true) const {
        ASSERT_TRUE(QFile::copy(TinyWhisperModel::sharedPath(multilingual), dir.filePath(name)));
    }
};

QByteArray tinyBytes() {
    QFile f(TinyWhisperModel::sharedPath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Hands recognising to a real engine and notes the threads its recognizers work on.
class ThreadNotingEngine final : public SpeechEngine {
public:
    explicit ThreadNotingEngine(std::shared_ptr<SpeechEngine> real)
        : m_real(std::move(real)) {}

    std::optional<QString> supportedLocale(const QString& id) override {
        return m_real->supportedLocale(id);
    }
    std::unique_ptr<SpeechRecognizer> open(const QString& locale) override {
        return std::make_unique<Noting>(m_real->open(locale), *this);
    }

    std::set<std::thread::id> threads() const {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    struct Noting final : SpeechRecognizer {
        Noting(std::unique_ptr<SpeechRecognizer> real, ThreadNotingEngine& owner)
            : real(std::move(real))
            , owner(owner) {}
        AudioFormat format() const override { return real->format(); }
        bool setVocabulary(const QStringList& w) override { return real->setVocabulary(w); }
        void start() override { real->start(); }
        void process(const AudioBuffer& b, std::vector<SpeechResult>& r) override {
            owner.note();
            real->process(b, r);
        }
        void finish(std::vector<SpeechResult>& r) override {
            owner.note();
            real->finish(r);
        }
        std::unique_ptr<SpeechRecognizer> real;
        ThreadNotingEngine& owner;
    };

    void note() {
        std::lock_guard lock(m_mutex);
        m_threads.insert(std::this_thread::get_id());
    }

    std::shared_ptr<SpeechEngine> m_real;
    mutable std::mutex m_mutex;
    std::set<std::thread::id> m_threads;
};

} // namespace

// A burst of work that the minute's load average has not seen yet still leaves the decoder one
// thread: its threads wait for each other at every step, and one held back stalls them all.
TEST(WhisperEngine, TakesOneThreadWhileEveryCoreIsBusyNow) {
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < cores; ++i)
        busy.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    const int threads = WhisperEngine::defaultThreads();
    stop = true;
    for (std::thread& t : busy)
        t.join();
    EXPECT_EQ(threads, 1);
}

// The tiny model with random weights through the transcriber, fed from a thread of its own as
// the microphone does: live text while audio comes, a final text at the end, and no decoding
// on the audio thread or the main thread.
TEST(WhisperEngine, TranscribesLiveWithTheRealDecoder) {
    ModelFolder folder;
    folder.addTiny(QStringLiteral("ggml-tiny.bin"));
    // One thread: the tests share the machine, and waiting threads only slow each other.
    auto whisper =
        std::make_shared<WhisperEngine>(folder.path(), WhisperEngine::Options{.threads = 1});
    auto engine = std::make_shared<ThreadNotingEngine>(whisper);
    LiveTranscriber t(engine);
    QStringList partials;
    t.onPartial = [&](const QString& text) { partials << text; };
    t.begin(QStringLiteral("pt-BR"), {QStringLiteral("Nolvea"), QStringLiteral("PostgreSQL")});

    const auto buffers = test::RecordedSpeech::goForward48kStereo();
    std::thread::id audioThread;
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        // The first second and a half, then nothing until a partial text has been shown.
        const size_t firstPart = 48000 * 3 / 2 / 1024;
        for (size_t i = 0; i < firstPart; ++i)
            t.feed(buffers[i]);
    });
    audio.join();
    ASSERT_TRUE(test::spinUntil([&] { return !partials.isEmpty(); }, 60000));
    EXPECT_FALSE(partials.first().isEmpty());
    std::thread rest([&] {
        for (size_t i = 48000 * 3 / 2 / 1024; i < buffers.size(); ++i)
            t.feed(buffers[i]);
    });
    rest.join();

    const QString text = await(t.finish());
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, text.trimmed());
    EXPECT_TRUE(whisper->isLoaded());

    const auto threads = engine->threads();
    ASSERT_FALSE(threads.empty());
    EXPECT_EQ(threads.count(audioThread), 0u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// Damaged and foreign files give a clear Portuguese error when opened, and the decoder library
// never sees them (it would assert, or run on weights it never read).
TEST(WhisperEngine, DamagedModelFilesFailWithAClearError) {
    const QByteArray good = tinyBytes();
    QByteArray hugeVocabulary = good;
    const qint32 huge = 1 << 30;
    hugeVocabulary.replace(4, 4, reinterpret_cast<const char*>(&huge), 4);
    QByteArray flipped = good;
    flipped[good.size() / 2 - 3] = char(0x7f); // inside the weights: still loads

    const QString incomplete = QStringLiteral(" está incompleto. Baixe-o de novo.");
    const QString corrupt = QStringLiteral(" está corrompido. Baixe-o de novo.");
    const QString foreign = QStringLiteral(" não é um modelo whisper no formato ggml.");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error; // empty: it loads
    } cases[] = {
        {"whole", good, {}},
        {"a changed weight", flipped, {}},
        {"empty", {}, foreign},
        {"text", QByteArray("not a model\n"), foreign},
        {"gguf", QByteArray("GGUF\x03\0\0\0", 8) + good.mid(8), foreign},
        {"cut in the header", good.left(20), incomplete},
        {"cut in the vocabulary", good.left(200000), incomplete},
        {"cut in the weights", good.left(good.size() / 2), incomplete},
        {"last byte missing", good.left(good.size() - 1), incomplete},
        {"a byte too many", good + QByteArray(1, '\0'), incomplete},
        {"impossible vocabulary", hugeVocabulary, corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFolder folder;
        folder.add(QStringLiteral("ggml-base.bin"), c.bytes);
        WhisperEngine engine(folder.path());
        // The file is still the one chosen for the locale, so the user hears what is wrong.
        ASSERT_EQ(engine.supportedLocale(QStringLiteral("pt-BR")), QStringLiteral("pt-br"));
        try {
            auto recognizer = engine.open(QStringLiteral("pt-br"));
            EXPECT_TRUE(c.error.isEmpty()) << "opened";
            EXPECT_TRUE(engine.isLoaded());
        } catch (const SpeechEngineError& e) {
            if (c.error.isEmpty()) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            EXPECT_TRUE(e.message().endsWith(c.error)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("ggml-base.bin")));
            EXPECT_FALSE(engine.isLoaded());
        }
    }
}

// Which model file serves which locale.
TEST(WhisperEngine, ChoosesAModelForTheLocale) {
    struct Case {
        const char* what;
        std::vector<std::pair<QString, bool>> models; // file, multilingual
        bool brokenExtra;
        const char* locale;
        const char* chosen; // empty: unsupported
    } cases[] = {
        {"multilingual, Portuguese",
         {{"ggml-base.bin", true}},
         false,
         "pt_BR.UTF-8",
         "ggml-base.bin"},
        {"multilingual, English", {{"ggml-base.bin", true}}, false, "en-US", "ggml-base.bin"},
        {"English only, Portuguese", {{"ggml-base.en.bin", false}}, false, "pt-BR", ""},
        {"English only, English",
         {{"ggml-base.en.bin", false}},
         false,
         "en-US",
         "ggml-base.en.bin"},
        {"both, English prefers .en",
         {{"ggml-base.bin", true}, {"ggml-small.en.bin", false}},
         false,
         "en-GB",
         "ggml-small.en.bin"},
        {"both, Portuguese",
         {{"ggml-base.bin", true}, {"ggml-small.en.bin", false}},
         false,
         "pt",
         "ggml-base.bin"},
        {"a broken file does not hide a good one",
         {{"ggml-base.bin", true}},
         true,
         "pt-BR",
         "ggml-base.bin"},
        {"a broken file alone is still chosen", {}, true, "pt-BR", "ggml-a.bin"},
        {"no model", {}, false, "pt-BR", ""},
        {"a language whisper does not know", {{"ggml-base.bin", true}}, false, "xx-YY", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFolder folder;
        for (const auto& [name, multilingual] : c.models)
            folder.addTiny(name, multilingual);
        if (c.brokenExtra) folder.add(QStringLiteral("ggml-a.bin"), QByteArray("PK\3\4 zip"));
        folder.add(QStringLiteral("LEIA-ME.txt"), QByteArray("not a model"));
        WhisperEngine engine(folder.path());
        const QString chosen = QFileInfo(engine.modelFor(QString::fromUtf8(c.locale))).fileName();
        EXPECT_EQ(chosen, QString::fromUtf8(c.chosen));
        EXPECT_EQ(engine.supportedLocale(QString::fromUtf8(c.locale)).has_value(), *c.chosen != 0);
    }
}

// A model stays loaded between uses and is freed a minute after the last one ended.
TEST(WhisperEngine, FreesAnIdleModelAfterAMinute) {
    ManualClock clock;
    Clock::install(&clock);
    ModelFolder folder;
    folder.addTiny(QStringLiteral("ggml-tiny.bin"));
    WhisperEngine engine(folder.path());

    EXPECT_FALSE(engine.isLoaded());
    engine.open(QStringLiteral("pt-br")).reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(engine.isLoaded());
    clock.advance(std::chrono::seconds(59));
    EXPECT_TRUE(engine.isLoaded());

    // Used again before the minute is up: the minute starts over when that use ends.
    {
        auto recognizer = engine.open(QStringLiteral("pt-br"));
        clock.advance(std::chrono::seconds(30));
        EXPECT_TRUE(engine.isLoaded());
    }
    QCoreApplication::processEvents();
    clock.advance(std::chrono::seconds(59));
    EXPECT_TRUE(engine.isLoaded());
    clock.advance(std::chrono::seconds(2));
    EXPECT_FALSE(engine.isLoaded());

    // And comes back on the next use.
    auto recognizer = engine.open(QStringLiteral("pt-br"));
    EXPECT_TRUE(engine.isLoaded());
    Clock::install(nullptr);
}

// The transcription's thread may hold the engine last (the voice controller let go of it
// meanwhile): the idle timer is still stopped on the main thread, where it was made.
TEST(WhisperEngine, TheLastOwnerMayBeAnotherThread) {
    static QStringList warnings;
    warnings.clear();
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    {
        ModelFolder folder;
        folder.addTiny(QStringLiteral("ggml-tiny.bin"));
        auto engine = std::make_shared<WhisperEngine>(folder.path());
        engine->open(QStringLiteral("pt-br")).reset();
        QCoreApplication::processEvents(); // the idle timer is armed
        std::thread([last = std::move(engine)]() mutable { last.reset(); }).join();
        QCoreApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Asking whether a model is in memory while another thread loads one answers at once (the
// screens ask on the main thread) instead of waiting for the load.
TEST(WhisperEngine, AskingWhetherLoadedDoesNotWaitForALoad) {
    ModelFolder folder;
    folder.addTiny(QStringLiteral("ggml-tiny.bin"));
    std::mutex mutex;
    std::condition_variable changed;
    bool loading = false, mayGoOn = false;
    WhisperEngine::Options options;
    options.onLoading = [&](const QString&) {
        std::unique_lock lock(mutex);
        loading = true;
        changed.notify_all();
        changed.wait(lock, [&] { return mayGoOn; });
    };
    WhisperEngine engine(folder.path(), options);
    auto opening = std::async(std::launch::async, [&] { engine.open(QStringLiteral("pt-br")); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return loading; });
    }
    auto asked = std::async(std::launch::async, [&] { return engine.isLoaded(); });
    // Only a guard against hanging the whole run: the answer needs no load to end.
    const bool answered = asked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    {
        std::lock_guard lock(mutex);
        mayGoOn = true;
    }
    changed.notify_all();
    opening.get();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(asked.get());
    EXPECT_TRUE(engine.isLoaded());
}

// Quick starts and cancels: a decode due after the cancel never runs to its text (it stops
// through the decoder's abort check), so cancelled decodes do not pile up; the next
// transcription still decodes.
TEST(WhisperEngine, ACancelledTranscriptionStopsDecoding) {
    ModelFolder folder;
    folder.addTiny(QStringLiteral("ggml-tiny.bin"));
    auto whisper =
        std::make_shared<WhisperEngine>(folder.path(), WhisperEngine::Options{.threads = 1});

    // Holds the recognizer just before its first partial decode, until the test lets it go;
    // notes whether that decode gave text.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false, open = false, returned = false;
        size_t results = 0;
    };
    auto gate = std::make_shared<Gate>();
    class HeldEngine final : public SpeechEngine {
    public:
        HeldEngine(std::shared_ptr<SpeechEngine> real, std::shared_ptr<Gate> gate)
            : m_real(std::move(real))
            , m_gate(std::move(gate)) {}
        std::optional<QString> supportedLocale(const QString& id) override {
            return m_real->supportedLocale(id);
        }
        std::unique_ptr<SpeechRecognizer> open(const QString& locale) override {
            return std::make_unique<Held>(m_real->open(locale), m_gate);
        }

    private:
        struct Held final : SpeechRecognizer {
            Held(std::unique_ptr<SpeechRecognizer> real, std::shared_ptr<Gate> gate)
                : real(std::move(real))
                , gate(std::move(gate)) {}
            AudioFormat format() const override { return real->format(); }
            bool setVocabulary(const QStringList& w) override { return real->setVocabulary(w); }
            void setInterruption(std::function<bool()> stop) override {
                real->setInterruption(std::move(stop));
            }
            void start() override { real->start(); }
            void process(const AudioBuffer& b, std::vector<SpeechResult>& r) override {
                frames += size_t(b.frames());
                const bool first = !held && frames >= 16000; // a second: the first partial
                if (first) {
                    held = true;
                    std::unique_lock lock(gate->mutex);
                    gate->reached = true;
                    gate->changed.notify_all();
                    gate->changed.wait(lock, [&] { return gate->open; });
                }
                real->process(b, r);
                if (first) {
                    std::lock_guard lock(gate->mutex);
                    gate->results = r.size();
                    gate->returned = true;
                    gate->changed.notify_all();
                }
            }
            void finish(std::vector<SpeechResult>& r) override { real->finish(r); }
            std::unique_ptr<SpeechRecognizer> real;
            std::shared_ptr<Gate> gate;
            size_t frames = 0;
            bool held = false;
        };
        std::shared_ptr<SpeechEngine> m_real;
        std::shared_ptr<Gate> m_gate;
    };

    LiveTranscriber t(std::make_shared<HeldEngine>(whisper, gate));
    t.begin(QStringLiteral("pt-BR"), {});
    for (const AudioBuffer& b : test::RecordedSpeech::goForward16k())
        t.feed(b);
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->reached; });
    }
    t.cancel();
    {
        std::unique_lock lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->returned; });
        EXPECT_EQ(gate->results, 0u);
    }

    LiveTranscriber next(whisper);
    next.begin(QStringLiteral("pt-BR"), {});
    for (const AudioBuffer& b : test::RecordedSpeech::goForward16k())
        next.feed(b);
    EXPECT_FALSE(await(next.finish()).isEmpty());
}

// The key goes up while a partial decode is under way: that decode stops at its next step and
// shows no text, and the final text is the one the whole recording gives without any partial.
TEST(WhisperEngine, APartialDecodeStopsWhenTheInputEnds) {
    ModelFolder folder;
    folder.addTiny(QStringLiteral("ggml-tiny.bin"));
    const auto speech = test::RecordedSpeech::goForward16k();

    auto quiet = std::make_shared<WhisperEngine>(
        folder.path(),
        WhisperEngine::Options{.partialInterval = std::chrono::hours(1), .threads = 1});
    LiveTranscriber whole(quiet);
    whole.begin(QStringLiteral("pt-BR"), {});
    for (const AudioBuffer& b : speech)
        whole.feed(b);
    const QString expected = await(whole.finish());
    ASSERT_FALSE(expected.isEmpty());

    // Holds the first decode (a partial one: it starts after a second of audio) at its first
    // step, until the test lets it go.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false, open = false;
        void holdOnce() {
            std::unique_lock lock(mutex);
            if (reached) return;
            reached = true;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
        }
    };
    auto gate = std::make_shared<Gate>();
    class HeldEngine final : public SpeechEngine {
    public:
        HeldEngine(std::shared_ptr<SpeechEngine> real, std::shared_ptr<Gate> gate)
            : m_real(std::move(real))
            , m_gate(std::move(gate)) {}
        std::optional<QString> supportedLocale(const QString& id) override {
            return m_real->supportedLocale(id);
        }
        std::unique_ptr<SpeechRecognizer> open(const QString& locale) override {
            return std::make_unique<Held>(m_real->open(locale), m_gate);
        }

    private:
        struct Held final : SpeechRecognizer {
            Held(std::unique_ptr<SpeechRecognizer> real, std::shared_ptr<Gate> gate)
                : real(std::move(real))
                , gate(std::move(gate)) {}
            AudioFormat format() const override { return real->format(); }
            bool setVocabulary(const QStringList& w) override { return real->setVocabulary(w); }
            void setInterruption(std::function<bool()> stop) override {
                real->setInterruption([stop, gate = gate] {
                    gate->holdOnce();
                    return stop();
                });
            }
            void setInputEnd(std::function<bool()> ended) override {
                real->setInputEnd(std::move(ended));
            }
            void start() override { real->start(); }
            void process(const AudioBuffer& b, std::vector<SpeechResult>& r) override {
                real->process(b, r);
            }
            void finish(std::vector<SpeechResult>& r) override { real->finish(r); }
            std::unique_ptr<SpeechRecognizer> real;
            std::shared_ptr<Gate> gate;
        };
        std::shared_ptr<SpeechEngine> m_real;
        std::shared_ptr<Gate> m_gate;
    };

    auto whisper =
        std::make_shared<WhisperEngine>(folder.path(), WhisperEngine::Options{.threads = 1});
    LiveTranscriber t(std::make_shared<HeldEngine>(whisper, gate));
    QStringList partials;
    t.onPartial = [&](const QString& text) { partials << text; };
    t.begin(QStringLiteral("pt-BR"), {});
    for (const AudioBuffer& b : speech)
        t.feed(b);
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->reached; });
    }
    QCoro::Task<QString> final = t.finish(); // the input ends here
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    }
    EXPECT_EQ(await(std::move(final)), expected);
    // The live text shows the final text alone.
    EXPECT_EQ(partials, QStringList{expected});
}

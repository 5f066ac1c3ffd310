// Each speech engine through the real transcriber on recorded speech: the time per second of
// audio when it is fed as fast as it goes, and the wait from the end of speech to the final
// text when it is fed in real time (what a person waits for after letting go of the key),
// beside the engine's own time for that final text. Whisper runs on the tiny random model, on
// one of the published tiny model's shape, and, when one is there, on the user's own model;
// whisper's end-of-speech rows are also run with the key going up just as a partial decode
// has begun ("key_up_in_partial"), and with that decode left to finish before the final one
// begins ("partials_run_on"), as the transcriber did before. One decoding thread.
//
// To choose the model fetched by default: files in the real format with the real shapes of
// the published tiny, base and small models (random weights), timed on this machine with the
// engine's own threads and settings. The encoder alone (it always reads a 30 s window, so its
// time does not depend on the length of speech), and end of speech to final text for 3 s and
// 10 s of speech: the spectrogram, the encoder and as many decoder steps as such speech has
// tokens (random weights never stop by themselves, so the steps are counted out). Each with
// whisper's flash attention off and on; with it on, `tokens_differ` counts the tokens that
// differ from those decoded with it off, `logit_diff` is the largest difference of the first
// token's scores (`logit_diff_rerun` the same between two runs without it), and `top_gap` how
// far the best of those scores leads the second without it.
#include "BenchMain.h"
#include "platform/linux/PocketsphinxEngine.h"
#include "platform/linux/WhisperEngine.h"
#include "speech/LiveTranscriber.h"
#include "support/Async.h"
#include "support/RecordedSpeech.h"
#include "support/TinyWhisperModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include <sched.h>
#include <whisper.h>

using namespace nolvea;

namespace {

struct Subject {
    std::string name;
    std::function<std::shared_ptr<SpeechEngine>()> make;
    QString locale;
    // The same engine with no partial decodes: its final decode alone.
    std::function<std::shared_ptr<SpeechEngine>()> makeQuiet = {};
};

// Hands everything to the real engine, and tells when a decode is under way (the decoder asks
// whether to stop from its first step on). With `passInputEnd` false the end of the input is
// kept from it: a partial decode under way when the key goes up runs to its end before the
// final one, as the transcriber had it before.
class Watched final : public SpeechEngine {
public:
    Watched(std::shared_ptr<SpeechEngine> real, bool passInputEnd)
        : m_real(std::move(real))
        , m_passInputEnd(passInputEnd) {}
    std::optional<QString> supportedLocale(const QString& id) override {
        return m_real->supportedLocale(id);
    }
    std::unique_ptr<SpeechRecognizer> open(const QString& locale) override {
        struct Recognizer final : SpeechRecognizer {
            std::unique_ptr<SpeechRecognizer> real;
            std::shared_ptr<std::atomic<bool>> decoding;
            bool passInputEnd = true;
            AudioFormat format() const override { return real->format(); }
            bool setVocabulary(const QStringList& w) override { return real->setVocabulary(w); }
            void setInterruption(std::function<bool()> stop) override {
                real->setInterruption([stop, decoding = decoding] {
                    *decoding = true;
                    return stop();
                });
            }
            void setInputEnd(std::function<bool()> ended) override {
                if (passInputEnd) real->setInputEnd(std::move(ended));
            }
            void start() override { real->start(); }
            void process(const AudioBuffer& b, std::vector<SpeechResult>& r) override {
                real->process(b, r);
            }
            void finish(std::vector<SpeechResult>& r) override { real->finish(r); }
        };
        auto r = std::make_unique<Recognizer>();
        r->real = m_real->open(locale);
        r->decoding = m_decoding;
        r->passInputEnd = m_passInputEnd;
        return r;
    }
    // Whether a decode began since the last call.
    bool tookDecoding() { return m_decoding->exchange(false); }

private:
    std::shared_ptr<SpeechEngine> m_real;
    bool m_passInputEnd;
    std::shared_ptr<std::atomic<bool>> m_decoding = std::make_shared<std::atomic<bool>>(false);
};

double audioSeconds() {
    return double(test::RecordedSpeech::goForwardRaw().size()) / 32000.0;
}

void timePerAudioSecond(benchmark::State& st, const Subject& s) {
    const auto engine = s.make();
    const auto buffers = test::RecordedSpeech::goForward48kStereo();
    LiveTranscriber t(engine);
    double busy = 0;
    for (auto _ : st) {
        QElapsedTimer timer;
        timer.start();
        t.begin(s.locale, {});
        for (const auto& b : buffers)
            t.feed(b);
        benchmark::DoNotOptimize(test::await(t.finish()));
        busy += double(timer.nsecsElapsed()) / 1e9;
    }
    st.counters["s_per_audio_s"] = busy / (audioSeconds() * double(st.iterations()));
}

// The engine's own time for the final text of the recording: fed at once, no partial decode.
double finalDecodeSeconds(const Subject& s, int rounds) {
    if (!s.makeQuiet) return 0;
    const auto engine = s.makeQuiet();
    const auto buffers = test::RecordedSpeech::goForward48kStereo();
    LiveTranscriber t(engine);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        t.begin(s.locale, {});
        for (const auto& b : buffers)
            t.feed(b);
        // The buffers are converted and queued before the decode: only the decode is timed.
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(test::await(t.finish()));
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// How the key goes up: after the recording was spoken at the microphone's pace, or just as a
// partial decode of its first part has begun (all of it heard by then).
enum class KeyUp { afterSpeech, inPartial };

void endOfSpeechToText(benchmark::State& st, const Subject& s, KeyUp keyUp, bool partialsRunOn) {
    const auto engine = std::make_shared<Watched>(s.make(), !partialsRunOn);
    const auto buffers = test::RecordedSpeech::goForward48kStereo();
    const auto bufferTime = std::chrono::microseconds(1024 * 1'000'000 / 48000);
    LiveTranscriber t(engine);
    int partials = 0;
    t.onPartial = [&](const QString&) { ++partials; };
    std::vector<double> waits;
    for (auto _ : st) {
        st.PauseTiming();
        t.begin(s.locale, {});
        engine->tookDecoding();
        if (keyUp == KeyUp::afterSpeech) {
            // The microphone's pace: one buffer every 21 ms, from a thread of its own.
            std::thread microphone([&] {
                auto next = std::chrono::steady_clock::now();
                for (const auto& b : buffers) {
                    next += bufferTime;
                    std::this_thread::sleep_until(next); // the buffer is full only now
                    t.feed(b);
                }
            });
            microphone.join();
        } else {
            for (const auto& b : buffers)
                t.feed(b);
            while (!engine->tookDecoding())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        st.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(test::await(t.finish()));
        waits.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    st.counters["partials"] = double(partials) / double(st.iterations());
    std::sort(waits.begin(), waits.end());
    const double wait = waits[waits.size() / 2];
    st.counters["wait_s"] = wait;
    if (const double own = finalDecodeSeconds(s, 5); own > 0) {
        // The wait over the engine's own time: 1 when the final decode begins at once.
        st.counters["engine_s"] = own;
        st.counters["wait_over_engine"] = wait / own;
    }
}

// One decoding thread, as on a two-core machine: a busy machine's spare cores would
// otherwise decide the figures.
Subject whisperSubject(std::string name, QString folder, QString locale) {
    return {std::move(name),
            [folder] {
                return std::make_shared<WhisperEngine>(folder,
                                                       WhisperEngine::Options{.threads = 1});
            },
            std::move(locale),
            [folder] {
                WhisperEngine::Options quiet;
                quiet.partialInterval = std::chrono::hours(1);
                quiet.threads = 1;
                return std::make_shared<WhisperEngine>(folder, quiet);
            }};
}

// A folder of its own holding `model` as the standard file, written once per run.
QString randomModelFolder(const test::TinyWhisperModel& model) {
    auto* folder = new QTemporaryDir; // kept for the run
    model.write(folder->filePath(QStringLiteral("ggml-tiny.bin")));
    return folder->path();
}

test::TinyWhisperModel tinyShape();

std::vector<Subject> subjects(const QString& userModels) {
    std::vector<Subject> all{
        {"pocketsphinx_en",
         [] {
             auto e = std::make_shared<PocketsphinxEngine>();
             e->preload(QStringLiteral("en-us"));
             return e;
         },
         QStringLiteral("en-US")},
        whisperSubject("whisper_tiny_random", randomModelFolder(test::TinyWhisperModel()),
                       QStringLiteral("pt-BR")),
        whisperSubject("whisper_tiny_shape", randomModelFolder(tinyShape()),
                       QStringLiteral("pt-BR")),
    };
    WhisperEngine user(userModels);
    const QString model = user.modelFor(QStringLiteral("en-US"));
    if (!model.isEmpty())
        all.push_back(whisperSubject("whisper_" + QFileInfo(model).baseName().toStdString(),
                                     userModels, QStringLiteral("en-US")));
    return all;
}

// The published models' shapes.
struct Shape {
    std::string name;
    int state;
    int heads;
    int layers;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all{
        {"tiny", 384, 6, 4},
        {"base", 512, 8, 6},
        {"small", 768, 12, 12},
    };
    return all;
}

// The cores this process may run on (taskset counts).
int allowedCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return int(std::thread::hardware_concurrency());
    return CPU_COUNT(&allowed);
}

// The engine's own count on this machine now (what a dictation would use), one thread (what
// it takes on two cores or a busy machine; its time is the work itself, with no thread waiting
// for another), and every core it may run on.
const std::vector<int>& threadCounts() {
    static const std::vector<int> counts = [] {
        std::vector<int> all{WhisperEngine::defaultThreads()};
        for (const int n : {1, allowedCores()})
            if (std::find(all.begin(), all.end(), n) == all.end()) all.push_back(n);
        return all;
    }();
    return counts;
}

test::TinyWhisperModel modelOfShape(const Shape& shape) {
    test::TinyWhisperModel model;
    model.state = shape.state;
    model.heads = shape.heads;
    model.audioLayers = shape.layers;
    model.textLayers = shape.layers;
    return model;
}

test::TinyWhisperModel tinyShape() {
    return modelOfShape(shapes().front());
}

// A model of that shape, written once per run, with flash attention or without.
whisper_context* modelOf(const Shape& shape, bool flashAttention) {
    static QTemporaryDir folder;
    static std::map<std::pair<std::string, bool>, whisper_context*> loaded;
    if (auto it = loaded.find({shape.name, flashAttention}); it != loaded.end()) return it->second;
    whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr);
    const QString path = folder.filePath(QString::fromStdString("ggml-" + shape.name + ".bin"));
    modelOfShape(shape).write(path);
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    params.flash_attn = flashAttention;
    auto* context =
        whisper_init_from_file_with_params_no_state(QFile::encodeName(path).constData(), params);
    QFile::remove(path); // in memory now; small is half a gigabyte
    loaded[{shape.name, flashAttention}] = context;
    return context;
}

// `seconds` of the recorded speech, repeated, as the engine takes it.
std::vector<float> speech(double seconds) {
    const QByteArray raw = test::RecordedSpeech::goForwardRaw();
    const auto* samples = reinterpret_cast<const qint16*>(raw.constData());
    const size_t n = size_t(raw.size() / 2);
    std::vector<float> out(size_t(seconds * WHISPER_SAMPLE_RATE));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = float(samples[i % n]) / 32768.0f;
    return out;
}

void whisperEncoder(benchmark::State& st, const Shape& shape) {
    whisper_context* context = modelOf(shape, st.range(1) != 0);
    whisper_state* state = whisper_init_state(context);
    const auto audio = speech(3);
    const int threads = int(st.range(0));
    for (auto _ : st) {
        whisper_pcm_to_mel_with_state(context, state, audio.data(), int(audio.size()), threads);
        benchmark::DoNotOptimize(whisper_encode_with_state(context, state, 0, threads));
    }
    whisper_free_state(state);
}

// The tokens of the decode just done.
std::vector<whisper_token> tokensOf(whisper_state* state) {
    std::vector<whisper_token> tokens;
    for (int s = 0; s < whisper_full_n_segments_from_state(state); ++s)
        for (int t = 0; t < whisper_full_n_tokens_from_state(state, s); ++t)
            tokens.push_back(whisper_full_get_token_id_from_state(state, s, t));
    return tokens;
}

// The scores of the first token of a transcription, and how far the best leads the second.
struct FirstStep {
    std::vector<float> logits;
    double gap = 0;
};

FirstStep firstStep(whisper_context* context, const std::vector<float>& audio, int threads) {
    whisper_state* state = whisper_init_state(context);
    whisper_pcm_to_mel_with_state(context, state, audio.data(), int(audio.size()), threads);
    whisper_encode_with_state(context, state, 0, threads);
    const whisper_token prompt[] = {whisper_token_sot(context),
                                    whisper_token_lang(context, whisper_lang_id("pt")),
                                    whisper_token_transcribe(context), whisper_token_not(context)};
    whisper_decode_with_state(context, state, prompt, 4, 0, threads);
    const int vocabulary = whisper_n_vocab(context);
    const float* last = whisper_get_logits_from_state(state) + size_t(3) * size_t(vocabulary);
    FirstStep out;
    out.logits.assign(last, last + vocabulary);
    whisper_free_state(state);
    std::vector<float> sorted = out.logits;
    std::partial_sort(sorted.begin(), sorted.begin() + 2, sorted.end(), std::greater<>());
    out.gap = double(sorted[0] - sorted[1]);
    return out;
}

// About 3.5 tokens a second of Portuguese speech.
void whisperFinalText(benchmark::State& st, const Shape& shape, double seconds) {
    const bool flashAttention = st.range(1) != 0;
    whisper_context* context = modelOf(shape, flashAttention);
    whisper_state* state = whisper_init_state(context);
    const auto audio = speech(seconds);
    whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    p.n_threads = int(st.range(0));
    p.language = "pt";
    p.no_context = true;
    p.no_timestamps = true;
    p.single_segment = true;
    p.print_progress = false;
    p.print_realtime = false;
    p.temperature_inc = 0.0f;
    p.max_tokens = int(std::lround(seconds * 3.5));
    for (auto _ : st)
        benchmark::DoNotOptimize(
            whisper_full_with_state(context, state, p, audio.data(), int(audio.size())));
    st.counters["tokens"] = p.max_tokens;
    if (flashAttention) {
        const auto with = tokensOf(state);
        whisper_context* plain = modelOf(shape, false);
        whisper_state* reference = whisper_init_state(plain);
        whisper_full_with_state(plain, reference, p, audio.data(), int(audio.size()));
        const auto without = tokensOf(reference);
        whisper_free_state(reference);
        size_t differ =
            std::max(with.size(), without.size()) - std::min(with.size(), without.size());
        for (size_t i = 0; i < std::min(with.size(), without.size()); ++i)
            differ += with[i] != without[i];
        st.counters["tokens_differ"] = double(differ);
        const FirstStep a = firstStep(context, audio, p.n_threads);
        const FirstStep b = firstStep(plain, audio, p.n_threads);
        // A second run without it: the difference that comes from running again alone.
        const FirstStep c = firstStep(plain, audio, p.n_threads);
        const auto largestDifference = [](const FirstStep& x, const FirstStep& y) {
            double largest = 0;
            for (size_t i = 0; i < x.logits.size(); ++i)
                largest = std::max(largest, double(std::abs(x.logits[i] - y.logits[i])));
            return largest;
        };
        st.counters["logit_diff"] = largestDifference(a, b);
        st.counters["logit_diff_rerun"] = largestDifference(b, c);
        st.counters["top_gap"] = b.gap;
    }
    whisper_free_state(state);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::AddCustomContext("engine_threads", std::to_string(threadCounts().front()));
    benchmark::AddCustomContext("allowed_cores", std::to_string(allowedCores()));
    const auto threads = [](benchmark::internal::Benchmark* b) {
        b->ArgNames({"threads", "flash"});
        for (const int n : threadCounts())
            for (const int flash : {0, 1})
                b->Args({n, flash});
    };
    for (const Shape& shape : shapes()) {
        benchmark::RegisterBenchmark(("whisperEncoder/" + shape.name).c_str(),
                                     [shape](benchmark::State& st) { whisperEncoder(st, shape); })
            ->Apply(threads)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        for (const double seconds : {3.0, 10.0})
            benchmark::RegisterBenchmark(
                ("whisperFinalText/" + shape.name + "/" + std::to_string(int(seconds)) + "s")
                    .c_str(),
                [shape, seconds](benchmark::State& st) { whisperFinalText(st, shape, seconds); })
                ->Apply(threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(3);
    }
    // The user's own models, looked up before the benchmarks move the home folder away.
    const QString data = qEnvironmentVariableIsSet("XDG_DATA_HOME")
                             ? qEnvironmentVariable("XDG_DATA_HOME")
                             : QDir::homePath() + QStringLiteral("/.local/share");
    for (const Subject& s : subjects(data + QStringLiteral("/Falantorix/whisper"))) {
        benchmark::RegisterBenchmark(("timePerAudioSecond/" + s.name).c_str(),
                                     [s](benchmark::State& st) { timePerAudioSecond(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        for (const KeyUp keyUp : {KeyUp::afterSpeech, KeyUp::inPartial})
            for (const bool runOn : {false, true}) {
                // Only whisper decodes its partial text apart from the final one.
                if ((runOn || keyUp == KeyUp::inPartial) && !s.makeQuiet) continue;
                const std::string name = "endOfSpeechToText/" + s.name +
                                         (keyUp == KeyUp::inPartial ? "/key_up_in_partial" : "") +
                                         (runOn ? "/partials_run_on" : "");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [s, keyUp, runOn](benchmark::State& st) {
                                                 endOfSpeechToText(st, s, keyUp, runOn);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(5);
            }
    }
    return bench::runInTestEnvironment<QCoreApplication>(argc, argv);
}

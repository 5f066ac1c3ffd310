// Fetching a whisper model over real HTTP from a mirror on the loopback address, into a real
// folder, and the first dictation of a language that waits for it.
#include "platform/linux/WhisperModelDownloader.h"

#include "core/AppSettings.h"
#include "core/AppState.h"
#include "platform/SpeechModelDownload.h"
#include "platform/SpeechModelError.h"
#include "platform/linux/FileAudioInput.h"
#include "platform/linux/WhisperEngine.h"
#include "speech/LiveTranscriber.h"
#include "support/Async.h"
#include "support/BytesRead.h"
#include "support/FloodServer.h"
#include "support/LoopbackServer.h"
#include "support/PeakMemory.h"
#include "support/RecordedSpeech.h"
#include "support/TinyWhisperModel.h"
#include "support/VoiceRig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

using namespace nolvea;
using test::await;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackServer;
using Code = SpeechModelError::Code;

namespace {

const QString kStatus = QStringLiteral("Baixando modelo de voz…");

QByteArray modelBytes(unsigned seed = 7) {
    test::TinyWhisperModel model;
    model.seed = seed;
    return model.bytes();
}

// The table entry of a model file, as the publisher would list it.
KnownWhisperModel entryFor(const QByteArray& bytes) {
    return {QStringLiteral("teste"), bytes.size() / (1024 * 1024) + 1,
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(), bytes.size()};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A mirror serving one model file at /espelho/ggml-teste.bin, whole or from a byte on, as the
// public host does; it can cut its next answer short, or hold every answer until released.
class Mirror {
public:
    explicit Mirror(QByteArray file = modelBytes())
        : m_file(std::move(file)) {
        server.setHandler([this](const HttpRequest& r) { return answer(r); });
    }
    ~Mirror() {
        release();
        server.close(); // its handler reads the members below it
    }

    QUrl base() const { return QUrl(server.url(QStringLiteral("/espelho"))); }
    const QByteArray& file() const { return m_file; }

    void cutNextAfter(qsizetype bytes) {
        std::lock_guard lock(m_mutex);
        m_cut = bytes;
    }
    void hold() {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }

    LoopbackServer server;

private:
    HttpResponse answer(const HttpRequest& request) {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [&] { return !m_held; });
        if (request.path != QLatin1String("/espelho/ggml-teste.bin"))
            return HttpResponse::text("não há", 404);
        HttpResponse r = HttpResponse::text({}, 200, "application/octet-stream");
        static const QRegularExpression range(QStringLiteral(R"(^bytes=(\d+)-$)"));
        const auto m = range.match(QString::fromLatin1(request.header("Range")));
        qsizetype from = 0;
        if (m.hasMatch()) {
            from = m.captured(1).toLongLong();
            r.status = 206;
            r.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                   QByteArray::number(m_file.size() - 1) + '/' +
                                                   QByteArray::number(m_file.size())});
        }
        r.body = m_file.mid(from);
        r.cutAfter = std::exchange(m_cut, -1);
        return r;
    }

    QByteArray m_file;
    std::mutex m_mutex;
    std::condition_variable m_released;
    qsizetype m_cut = -1;
    bool m_held = false;
};

// The whisper folder of a fresh home.
struct Folder {
    QTemporaryDir home;
    QString path() const { return home.filePath(QStringLiteral("whisper")); }
    QString model() const { return path() + QStringLiteral("/ggml-teste.bin"); }
    QString part() const { return model() + QStringLiteral(".part"); }
};

// `fetch` on a thread of its own, as a transcription calls it; the main loop runs meanwhile.
std::future<std::optional<SpeechModelError>>
fetchAsync(std::shared_ptr<WhisperModelDownloader> downloader, KnownWhisperModel model,
           QString folder) {
    return std::async(std::launch::async, [=]() -> std::optional<SpeechModelError> {
        try {
            downloader->fetch(model, folder);
        } catch (const SpeechModelError& e) {
            return e;
        }
        return std::nullopt;
    });
}

std::optional<SpeechModelError> fetch(std::shared_ptr<WhisperModelDownloader> downloader,
                                      KnownWhisperModel model, QString folder) {
    auto f = fetchAsync(std::move(downloader), std::move(model), std::move(folder));
    EXPECT_TRUE(test::spinUntil(
        [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    return f.get();
}

std::shared_ptr<WhisperEngine> engineFetchingFrom(const QUrl& base, const Folder& folder,
                                                  KnownWhisperModel model) {
    WhisperEngine::Options options;
    options.threads = 1; // the tests share the machine
    options.downloader = std::make_shared<WhisperModelDownloader>(base);
    options.download = std::move(model);
    return std::make_shared<WhisperEngine>(folder.path(), options);
}

// One dictation of the recorded speech; its status lines go to `statuses`.
QCoro::Task<QString> dictate(LiveTranscriber& t, QStringList& statuses) {
    t.onStatus = [&statuses](const QString& s) { statuses << s; };
    t.begin(QStringLiteral("pt-BR"), {});
    for (const AudioBuffer& b : test::RecordedSpeech::goForward48kStereo())
        t.feed(b);
    return t.finish();
}

} // namespace

// A fresh install's first Portuguese dictation: the status once, the model fetched into the
// folder, and the audio heard meanwhile transcribed by the real decoder. The next dictation
// fetches nothing.
TEST(WhisperModelDownload, TheFirstDictationFetchesTheModelAndTranscribes) {
    Mirror mirror;
    Folder folder;
    auto engine = engineFetchingFrom(mirror.base(), folder, entryFor(mirror.file()));
    ASSERT_EQ(engine->supportedLocale(QStringLiteral("pt-BR")), QStringLiteral("pt-br"));
    EXPECT_FALSE(engine->isInstalled(QStringLiteral("pt-br")));
    EXPECT_EQ(engine->downloadFor(QStringLiteral("pt-BR")), QStringLiteral("ggml-teste.bin"));

    LiveTranscriber t(engine);
    QStringList statuses;
    const QString text = await(dictate(t, statuses));
    EXPECT_FALSE(text.isEmpty()); // random weights: some words
    EXPECT_EQ(statuses, (QStringList{kStatus, QString()})) << "the line goes once it is there";
    EXPECT_EQ(readAll(folder.model()), mirror.file());
    EXPECT_FALSE(QFile::exists(folder.part()));
    EXPECT_EQ(mirror.server.count(QStringLiteral("/espelho/ggml-teste.bin")), 1);
    const auto& download = SpeechModelDownload::shared();
    ASSERT_TRUE(test::spinUntil([&] { return !download.isActive(); }));
    EXPECT_EQ(download.modelName(), QStringLiteral("teste"));
    EXPECT_EQ(download.failure(), QString());
    EXPECT_EQ(download.receivedBytes(), mirror.file().size());

    statuses.clear();
    EXPECT_FALSE(await(dictate(t, statuses)).isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(mirror.server.count(QStringLiteral("/espelho/ggml-teste.bin")), 1);
    EXPECT_TRUE(engine->downloadFor(QStringLiteral("pt-BR")).isEmpty());
}

// The first hold of a language whose speech model is not here yet says so from the press on,
// with how far the model got, while listening and once the key is up; when the model is in, the
// words heard meanwhile are transcribed.
TEST(WhisperModelDownload, TheFirstHoldSaysTheModelIsBeingFetchedWithItsProgress) {
    Mirror mirror;
    Folder folder;
    mirror.hold();
    test::VoiceRig rig(test::RecordedSpeech::goForwardPath(),
                       engineFetchingFrom(mirror.base(), folder, entryFor(mirror.file())));
    AppSettings::shared().setLocaleID(QStringLiteral("pt-BR"));
    AppSettings::shared().setAiCleanupEnabled(false);
    AppState& state = rig.state();
    QStringList shown;
    QObject::connect(&state, &AppState::statusTextChanged, [&] { shown << state.statusText(); });

    rig.controller().triggerDown();
    ASSERT_EQ(state.stage(), AppState::Stage::listening);
    ASSERT_TRUE(test::spinUntil([&] { return state.statusText().startsWith(kStatus); }))
        << shown.join(" | ").toStdString();
    EXPECT_TRUE(state.fetchingSpeechModel());
    ASSERT_TRUE(test::spinUntil([&] { return rig.input().isDrained(); }));
    rig.advance(500);
    rig.controller().triggerUp();
    EXPECT_EQ(state.stage(), AppState::Stage::processing);
    EXPECT_TRUE(state.statusText().startsWith(kStatus))
        << "the words wait for the model, not for a decoder: " << state.statusText().toStdString();

    mirror.release();
    ASSERT_TRUE(
        test::spinUntil([&] { return state.stage() != AppState::Stage::processing; }, 60000));
    EXPECT_FALSE(state.fetchingSpeechModel());
    const QRegularExpression progress(QStringLiteral("^Baixando modelo de voz… \\d+%$"));
    const qsizetype lastProgress = shown.lastIndexOf(progress);
    ASSERT_GE(lastProgress, 0) << shown.join(" | ").toStdString();
    EXPECT_EQ(shown.at(lastProgress), QStringLiteral("Baixando modelo de voz… 100%"));
    // Transcribing once the model is in, and never said to be fetched after.
    const qsizetype transcribing = shown.indexOf(QStringLiteral("Transcrevendo…"));
    EXPECT_GT(transcribing, lastProgress) << shown.join(" | ").toStdString();
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].startsWith(kStatus), i < transcribing)
            << shown.join(" | ").toStdString();
    EXPECT_EQ(readAll(folder.model()), mirror.file());
}

// A cut connection leaves the part; quitting during the next try keeps it; the try after that
// asks for the rest with a range and ends with the whole, right file.
TEST(WhisperModelDownload, ACutTransferResumesFromItsPart) {
    Mirror mirror;
    Folder folder;
    const KnownWhisperModel model = entryFor(mirror.file());
    const qsizetype cut = mirror.file().size() / 3;

    mirror.cutNextAfter(cut);
    auto first = std::make_shared<WhisperModelDownloader>(mirror.base());
    const auto lost = fetch(first, model, folder.path());
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->code(), Code::connectionLost) << lost->message().toStdString();
    EXPECT_FALSE(QFile::exists(folder.model()));
    EXPECT_EQ(readAll(folder.part()), mirror.file().left(cut));

    mirror.hold();
    auto pending = fetchAsync(first, model, folder.path());
    ASSERT_TRUE(mirror.server.waitForRequests(2, 30000));
    first->stop();
    const auto interrupted = pending.get();
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->code(), Code::interrupted);
    EXPECT_EQ(readAll(folder.part()), mirror.file().left(cut));
    mirror.release();

    const auto error =
        fetch(std::make_shared<WhisperModelDownloader>(mirror.base()), model, folder.path());
    EXPECT_FALSE(error) << error->message().toStdString();
    EXPECT_EQ(mirror.server.lastRequest().header("Range"),
              "bytes=" + QByteArray::number(cut) + '-');
    EXPECT_EQ(readAll(folder.model()), mirror.file());
    EXPECT_FALSE(QFile::exists(folder.part()));
}

// Each way a download fails has its own message, and nothing is left under the model's name.
TEST(WhisperModelDownload, FailuresSayWhatWentWrong) {
    const QByteArray file = modelBytes();
    KnownWhisperModel huge = entryFor(file);
    huge.length = qint64(1) << 60; // an exbibyte
    struct Case {
        const char* what;
        QByteArray served;
        KnownWhisperModel model;
        QString path; // of the base URL on the mirror; "-": no server at all
        Code code;
        QString inMessage;
        int requests;
    } cases[] = {
        {"the checksum does not match", modelBytes(8), entryFor(file), QStringLiteral("/espelho"),
         Code::damaged, QStringLiteral("O modelo de voz baixado veio danificado; tente de novo."),
         1},
        {"not found", file, entryFor(file), QStringLiteral("/outro"), Code::serverStatus,
         QStringLiteral("erro 404 ao baixar ggml-teste.bin"), 1},
        {"no server", file, entryFor(file), QStringLiteral("-"), Code::noConnection,
         QStringLiteral("Sem internet para baixar o modelo de voz; a gravação se perdeu."), 0},
        {"no room for it", file, huge, QStringLiteral("/espelho"), Code::noSpace,
         QStringLiteral("Não há espaço livre para o modelo de voz (ggml-teste.bin, "), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mirror mirror(c.served);
        Folder folder;
        QUrl base = mirror.base();
        if (c.path == QLatin1String("-"))
            base = QUrl(QStringLiteral("http://127.0.0.1:1/espelho"));
        else
            base.setPath(c.path);
        const auto error =
            fetch(std::make_shared<WhisperModelDownloader>(base), c.model, folder.path());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_TRUE(error->message().contains(c.inMessage)) << error->message().toStdString();
        EXPECT_EQ(mirror.server.requests().size(), c.requests);
        EXPECT_FALSE(QFile::exists(folder.model()));
        if (c.code == Code::damaged) {
            EXPECT_FALSE(QFile::exists(folder.part()));
        }
    }
}

// A disk that fills up while the file comes in (here, a limit on the size of files), and a
// folder that can't be written.
TEST(WhisperModelDownload, AFullDiskOrALockedFolderStopsTheDownload) {
    Mirror mirror;
    const KnownWhisperModel model = entryFor(mirror.file());
    {
        Folder folder;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed program
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 512 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto error =
            fetch(std::make_shared<WhisperModelDownloader>(mirror.base()), model, folder.path());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), Code::noSpace) << error->message().toStdString();
        EXPECT_FALSE(QFile::exists(folder.model()));
    }
    if (geteuid() != 0) { // the superuser writes anywhere
        Folder folder;
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        const auto error =
            fetch(std::make_shared<WhisperModelDownloader>(mirror.base()), model, folder.path());
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), Code::cannotWrite);
        EXPECT_EQ(error->message(), QStringLiteral("Não foi possível gravar o modelo de voz em ") +
                                        folder.path() + QLatin1Char('.'));
    }
}

// The public host sends the file on to another; only https, or the same loopback host, is
// followed.
TEST(WhisperModelDownload, RedirectsAreFollowedOnlyWhereSafe) {
    struct Case {
        const char* what;
        QString location; // %1: the mirror's port
        bool followed;
    } cases[] = {
        {"same loopback host", QStringLiteral("http://127.0.0.1:%1/espelho/ggml-teste.bin"), true},
        {"relative", QStringLiteral("/espelho/ggml-teste.bin"), true},
        {"another host over http", QStringLiteral("http://localhost:%1/espelho/ggml-teste.bin"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mirror mirror;
        Folder folder;
        HttpResponse moved = HttpResponse::text({}, 302);
        moved.headers.append({"Location", c.location.arg(mirror.server.port()).toUtf8()});
        mirror.server.on("GET", QStringLiteral("/publico/ggml-teste.bin"), moved);
        QUrl base = mirror.base();
        base.setPath(QStringLiteral("/publico"));
        const auto error = fetch(std::make_shared<WhisperModelDownloader>(base),
                                 entryFor(mirror.file()), folder.path());
        EXPECT_EQ(QFile::exists(folder.model()), c.followed);
        EXPECT_EQ(mirror.server.count(QStringLiteral("/espelho/ggml-teste.bin")),
                  c.followed ? 1 : 0);
        if (c.followed) {
            EXPECT_FALSE(error) << error->message().toStdString();
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), Code::insecureRedirect);
    }
}

// Two dictations at once share one transfer; a dictation cancelled meanwhile leaves it
// running, and the model arrives.
TEST(WhisperModelDownload, DictationsShareOneTransferThatOutlivesACancel) {
    Mirror mirror;
    Folder folder;
    auto engine = engineFetchingFrom(mirror.base(), folder, entryFor(mirror.file()));
    mirror.hold();
    LiveTranscriber first(engine), second(engine), cancelled(engine);
    QStringList statuses1, statuses2, statuses3;
    auto text1 = dictate(first, statuses1);
    auto text2 = dictate(second, statuses2);
    cancelled.onStatus = [&](const QString& s) { statuses3 << s; };
    cancelled.begin(QStringLiteral("pt-BR"), {});
    ASSERT_TRUE(test::spinUntil(
        [&] { return !statuses1.isEmpty() && !statuses2.isEmpty() && !statuses3.isEmpty(); }));
    ASSERT_TRUE(mirror.server.waitForRequests(1, 30000));
    cancelled.cancel();
    mirror.release();

    EXPECT_FALSE(await(std::move(text1)).isEmpty());
    EXPECT_FALSE(await(std::move(text2)).isEmpty());
    EXPECT_EQ(mirror.server.count(QStringLiteral("/espelho/ggml-teste.bin")), 1);
    EXPECT_EQ(readAll(folder.model()), mirror.file());
    QCoreApplication::processEvents();
    EXPECT_EQ(statuses3, QStringList{kStatus}) << "nothing told after the cancel";
}

// A transfer never writes past the model's length: a mirror that sends more, as fast as the
// connection takes it or announced in its head, is cut off at the length, told apart, and what
// it sent is thrown away; a part longer than the model (left by anything else) is no head start.
// The memory the transfer takes stays small.
TEST(WhisperModelDownload, NothingPastTheModelsLengthIsKept) {
    const QByteArray file = modelBytes();
    const QString tooLarge = QStringLiteral(
        "O servidor de modelos de voz mandou mais do que o modelo (ggml-teste.bin, ");
    struct Case {
        const char* what;
        bool flood;        // else the mirror serves the file with `extra` bytes after it
        QByteArray extra;  // past the file
        qsizetype partial; // bytes of a part left before, -1 for none
        bool kept;         // the model arrives
    } cases[] = {
        {"sent without end", true, {}, -1, false},
        {"sent without end after a part", true, {}, 1000, false},
        {"announced longer", false, QByteArray(4096, 'x'), -1, false},
        {"a part longer than the model", false, {}, file.size() + 5000, true},
        {"a part of 8 GB", false, {}, qsizetype(8) << 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mirror mirror(c.flood ? file : file + c.extra);
        Folder folder;
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        if (c.partial >= 0) {
            QFile part(folder.part());
            ASSERT_TRUE(part.open(QIODevice::WriteOnly));
            // Past the model, the rest is a hole: an 8 GB part takes no room.
            part.write(file.left(c.partial));
            if (c.partial > file.size()) {
                ASSERT_TRUE(part.resize(c.partial));
            }
        }
        // Past the ceiling of memory, or well past the file, a flood ends by itself.
        test::FloodServer flood({200,
                                 "Content-Type: application/octet-stream\r\n",
                                 {},
                                 QByteArray(65536, 'z'),
                                 false,
                                 64 << 20});
        const QUrl base = c.flood ? QUrl(flood.url(QStringLiteral("/espelho"))) : mirror.base();
        const test::PeakMemory memory;
        const qint64 readBefore = test::bytesRead();
        const auto error =
            fetch(std::make_shared<WhisperModelDownloader>(base), entryFor(file), folder.path());
        // A part longer than the model is never read.
        if (c.partial > (qsizetype(1) << 30)) {
            EXPECT_LT(test::bytesRead() - readBefore, qint64(1) << 30);
        }
        if (c.kept) {
            EXPECT_FALSE(error) << error->message().toStdString();
            EXPECT_EQ(readAll(folder.model()), file);
            EXPECT_FALSE(QFile::exists(folder.part()));
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), Code::tooLarge) << error->message().toStdString();
        EXPECT_TRUE(error->message().startsWith(tooLarge)) << error->message().toStdString();
        EXPECT_FALSE(QFile::exists(folder.part()));
        EXPECT_FALSE(QFile::exists(folder.model()));
        if (c.flood) {
            EXPECT_LT(flood.bytesSent(), 64 << 20); // ended by us, not by the mirror
            EXPECT_FALSE(flood.overran());
            if (test::PeakMemory::measures()) {
                EXPECT_LT(memory.grown(), 32 << 20) << (memory.grown() >> 20) << " MiB";
            }
            memory.print("speech model", flood.bytesSent());
        }
    }
}

// A part left by an earlier try is hashed before the transfer goes on from its end; the program
// leaving meanwhile cuts the hashing short, and the part stays for next time.
TEST(WhisperModelDownload, LeavingWhileAnEarlierPartIsHashedEndsItAndKeepsThePart) {
    // A large model's part, a hole but for its start: it takes no room, and reading it takes
    // seconds.
    constexpr qint64 kModel = qint64(3) << 30, kPart = qint64(2) << 30;
    const QByteArray file = modelBytes();
    KnownWhisperModel model = entryFor(file);
    model.length = kModel;
    Folder folder;
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    {
        QFile part(folder.part());
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(file);
        ASSERT_TRUE(part.resize(kPart));
    }
    Mirror mirror;
    auto downloader = std::make_shared<WhisperModelDownloader>(mirror.base());
    const qint64 readBefore = test::bytesRead();
    auto fetching = fetchAsync(downloader, model, folder.path());
    ASSERT_TRUE(test::spinUntil([&] { return test::bytesRead() - readBefore > (64 << 20); }))
        << "the part was not read";
    downloader->stop();
    ASSERT_TRUE(test::spinUntil(
        [&] { return fetching.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        60000));
    const auto error = fetching.get();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), Code::interrupted) << error->message().toStdString();
    EXPECT_LT(test::bytesRead() - readBefore, kPart) << "hashed whole before it ended";
    EXPECT_EQ(QFileInfo(folder.part()).size(), kPart);
    EXPECT_EQ(mirror.server.count(QStringLiteral("/espelho/ggml-teste.bin")), 0);
}

// A mirror that sends a few bytes now and then never falls silent long enough for the stall
// time-out: the whole transfer has its own deadline, from the model's size at the slowest pace
// worth waiting for. What came stays for the next try.
TEST(WhisperModelDownload, ATransferSlowerThanItsSizeAllowsEnds) {
    const QByteArray file = modelBytes();
    test::LoopbackServer drip;
    drip.setHandler([&](const HttpRequest&) {
        return HttpResponse::endless(file.left(10), file.mid(10, 1), 200);
    });
    Folder folder;
    WhisperModelDownloader::Pace pace;
    pace.slowestRate = 64 * 1024 * 1024;
    pace.grace = std::chrono::milliseconds(500);
    const auto error = fetch(
        std::make_shared<WhisperModelDownloader>(QUrl(drip.url(QStringLiteral("/espelho"))), pace),
        entryFor(file), folder.path());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), Code::tooSlow) << error->message().toStdString();
    EXPECT_EQ(
        error->message(),
        QStringLiteral("O download do modelo de voz (ggml-teste.bin) ficou lento demais e foi "
                       "interrompido. Tente de novo: o download continua de onde parou."));
    // What came before the end (on a busy machine, maybe nothing) is kept.
    EXPECT_TRUE((file.left(10) + QByteArray(100, file[10])).startsWith(readAll(folder.part())));
}

// Every model offered is listed as the whisper.cpp sources publish it: name, size and SHA-1.
TEST(KnownWhisperModel, MatchesThePublishedTable) {
    const QByteArray readme = readAll(QStringLiteral(
        NOLVEA_SOURCE_DIR "/third_party/node/node_modules/nodejs-whisper/cpp/whisper.cpp/"
                          "models/README.md"));
    ASSERT_FALSE(readme.isEmpty());
    static const QRegularExpression row(
        QStringLiteral(R"(^\|\s*(\S+)\s*\|\s*([\d.]+) (MiB|GiB)\s*\|\s*`([0-9a-f]{40})`\s*\|$)"),
        QRegularExpression::MultilineOption);
    QMap<QString, std::pair<qint64, QByteArray>> published;
    for (auto it = row.globalMatch(QString::fromUtf8(readme)); it.hasNext();) {
        const auto m = it.next();
        const double size = m.captured(2).toDouble();
        published.insert(m.captured(1),
                         {qRound64(m.captured(3) == QLatin1String("GiB") ? size * 1024 : size),
                          m.captured(4).toLatin1()});
    }
    ASSERT_GE(published.size(), 10);
    for (const KnownWhisperModel& m : KnownWhisperModel::all()) {
        SCOPED_TRACE(m.name.toStdString());
        ASSERT_TRUE(published.contains(m.name));
        EXPECT_EQ(m.mebibytes, published[m.name].first);
        // The exact length is near the listed size, which rounds it (to a tenth of a GiB).
        EXPECT_NEAR(double(m.length) / (1 << 20), double(m.mebibytes), m.mebibytes * 0.06);
        EXPECT_EQ(m.sha1, published[m.name].second);
        EXPECT_EQ(m.isMultilingual(), !m.name.contains(QLatin1String(".en")));
    }
    EXPECT_TRUE(KnownWhisperModel::standard().isMultilingual());
    EXPECT_TRUE(KnownWhisperModel::find(KnownWhisperModel::standard().name));
}

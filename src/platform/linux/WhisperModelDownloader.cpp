#include "platform/linux/WhisperModelDownloader.h"

#include "platform/SpeechModelDownload.h"
#include "platform/SpeechModelError.h"
#include "support/OwnFile.h"
#include "support/ReplyBody.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unistd.h>

namespace nolvea {

namespace {

constexpr auto kPublicModels = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main";
// Room left beside the model: a disk filled to the last byte breaks everything else.
constexpr qint64 kSpareBytes = 64 * 1024 * 1024;
// A transfer that brings nothing for this long has stalled.
constexpr int kStallMs = 60'000;
// What Qt may read ahead of the part.
constexpr qint64 kReadAhead = 4 * 1024 * 1024;
// The screens hear of progress every so many bytes.
constexpr qint64 kProgressStep = 256 * 1024;
// An earlier part is hashed in pieces of this size, so that quitting cuts it short.
constexpr qint64 kHashPiece = 4 * 1024 * 1024;

void postToMain(std::function<void()> fn) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool isLoopbackHost(const QString& host) {
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Redirects go only to https; a plain-http source on this machine (a local mirror) may also
// send on to itself.
bool mayFollow(const QUrl& from, const QUrl& to) {
    if (to.scheme() == QLatin1String("https")) return true;
    return to.scheme() == QLatin1String("http") && from.scheme() == QLatin1String("http") &&
           isLoopbackHost(from.host()) && to.host() == from.host();
}

QString megabytes(qint64 bytes) {
    return QString::number((bytes + 999'999) / 1'000'000);
}

} // namespace

// One caller's view of a transfer: settled once, waited for by any number of threads.
struct WhisperModelDownloader::Job {
    KnownWhisperModel model;
    QString folder;
    QString target;

    std::mutex mutex;
    std::condition_variable settledSignal;
    bool settled = false;
    std::optional<SpeechModelError> error;

    void settle(std::optional<SpeechModelError> failure) {
        {
            std::lock_guard lock(mutex);
            if (settled) return;
            settled = true;
            error = std::move(failure);
        }
        settledSignal.notify_all();
        postToMain([name = model.name, message = error ? error->message() : QString()] {
            auto& download = SpeechModelDownload::shared();
            if (download.modelName() == name) download.ended(message);
        });
    }

    void wait() {
        std::unique_lock lock(mutex);
        settledSignal.wait(lock, [&] { return settled; });
        if (error) throw *error;
    }
};

struct WhisperModelDownloader::Shared {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<Job>> running; // by target file
    bool stopped = false;
    // Set at once on the thread that stops, while the download thread may be busy hashing.
    std::atomic<bool> ending = false;
    std::unique_ptr<QThread> thread;
    Worker* worker = nullptr; // lives on `thread`
};

// Lives on the download thread: the network access and every open transfer.
class WhisperModelDownloader::Worker final : public QObject {
public:
    Worker(QUrl base, Pace pace, std::weak_ptr<Shared> shared)
        : m_base(std::move(base))
        , m_pace(pace)
        , m_shared(std::move(shared)) {}

    void start(const std::shared_ptr<Job>& job);
    // The program leaves: every transfer ends, its part kept.
    void stopAll();
    // Whether the program leaves; read from the download thread while it works.
    bool ending() const {
        const auto shared = m_shared.lock();
        return !shared || shared->ending;
    }

private:
    class Transfer;

    void finished(Transfer* transfer, const std::shared_ptr<Job>& job,
                  std::optional<SpeechModelError> error) {
        m_transfers.erase(transfer);
        if (auto shared = m_shared.lock()) {
            std::lock_guard lock(shared->mutex);
            auto it = shared->running.find(job->target);
            if (it != shared->running.end() && it->second == job) shared->running.erase(it);
        }
        job->settle(std::move(error));
    }

    QNetworkAccessManager* network() {
        if (!m_network) m_network = new QNetworkAccessManager(this);
        return m_network;
    }

    QUrl m_base;
    Pace m_pace;
    std::weak_ptr<Shared> m_shared;
    QNetworkAccessManager* m_network = nullptr;
    std::set<Transfer*> m_transfers; // under way
    bool m_stopping = false;
};

// One model from request to rename.
class WhisperModelDownloader::Worker::Transfer final : public QObject {
public:
    Transfer(Worker& worker, std::shared_ptr<Job> job)
        : QObject(&worker)
        , m_worker(worker)
        , m_job(std::move(job))
        , m_partPath(m_job->target + QStringLiteral(".part"))
        , m_part(m_partPath)
        , m_sha1(QCryptographicHash::Sha1) {}

    void begin() {
        const Job& job = *m_job;
        if (!QDir().mkpath(job.folder)) return fail(Code::cannotWrite, job.folder);
        if (QFileInfo::exists(job.target)) return done(std::nullopt); // put there meanwhile
        if (m_worker.m_stopping) return fail(Code::interrupted);
        // What an earlier attempt left counts: hashed now, continued from its end. What is no
        // file (a pipe would hold both opens for good) goes aside, and the download starts afresh.
        setAsideUnlessRegular(m_partPath);
        if (QFileInfo::exists(m_partPath)) {
            QFile earlier;
            if (!openOwnFile(earlier, m_partPath).ok()) return fail(Code::cannotWrite, job.folder);
            // Longer than the model, it is not this model's: never read, it starts afresh.
            if (earlier.size() > job.model.bytes()) {
                earlier.close();
                if (!QFile::remove(m_partPath)) return fail(Code::cannotWrite, job.folder);
            } else {
                // Cut short when the program leaves: the part stays for next time.
                if (!hashEarlier(earlier)) {
                    if (m_worker.ending()) return fail(Code::interrupted);
                    return fail(Code::cannotWrite, job.folder);
                }
                m_have = earlier.size();
            }
        }
        if (!roomFor(job.model.bytes() - m_have))
            return fail(Code::noSpace, megabytes(job.model.bytes()));
        if (!m_part.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return fail(Code::cannotWrite, job.folder);
        postToMain([name = job.model.name, have = m_have, total = job.model.bytes()] {
            SpeechModelDownload::shared().started(name, have, total);
        });
        // The whole transfer, however the server paces it; a silence ends it sooner.
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            if (!m_reply || m_failure) return;
            m_failure.emplace(Code::tooSlow, m_job->model.fileName());
            m_reply->abort();
        });
        m_deadline.start(m_worker.m_pace.allowance(job.model.bytes() - m_have));
        request();
    }

    void stop() {
        m_stopped = true;
        if (m_reply) m_reply->abort();
    }

private:
    using Code = SpeechModelError::Code;

    // False when it could not be read, or the program leaves meanwhile.
    bool hashEarlier(QFile& earlier) {
        QByteArray piece(kHashPiece, Qt::Uninitialized);
        for (;;) {
            if (m_worker.ending()) return false;
            const qint64 n = earlier.read(piece.data(), piece.size());
            if (n < 0) return false;
            if (n == 0) return true;
            m_sha1.addData(QByteArrayView(piece.constData(), n));
        }
    }

    QUrl source() const {
        QUrl url = m_worker.m_base;
        QString path = url.path();
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        url.setPath(path + m_job->model.fileName());
        return url;
    }

    void request() {
        m_headersSeen = false;
        m_total = -1;
        QNetworkRequest request(source());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setRawHeader("Accept-Encoding", "identity");
        if (m_have > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(m_have) + '-');
        request.setTransferTimeout(kStallMs);
        m_reply = m_worker.network()->get(request);
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& to) {
            if (mayFollow(source(), to)) {
                Q_EMIT m_reply->redirectAllowed();
            } else {
                m_failure.emplace(Code::insecureRedirect, m_job->model.fileName());
                m_reply->abort();
            }
        });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { headers(); });
        // No answer for this file is longer than the file. What Qt holds ahead of the part
        // when the connection breaks is lost: a few megabytes to fetch again on resuming.
        m_body = std::make_unique<ReplyBody>(
            *m_reply, ReplyBody::Limits{m_job->model.bytes(), std::nullopt, kReadAhead},
            [this](const QByteArray& data) { return receive(data); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
    }

    int status() const {
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    void headers() {
        const int code = status();
        if (code == 0 || (code >= 300 && code < 400) || m_headersSeen || m_failure) return;
        m_headersSeen = true;
        const qint64 length =
            m_reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                : -1;
        if (code == 206) {
            static const QRegularExpression range(QStringLiteral(R"(^bytes (\d+)-\d+/(\d+|\*)$)"));
            const auto m = range.match(QString::fromLatin1(m_reply->rawHeader("Content-Range")));
            if (!m.hasMatch() || m.captured(1).toLongLong() != m_have) return startOver();
            m_total = m.captured(2) == QLatin1String("*") ? -1 : m.captured(2).toLongLong();
        } else if (code == 200) {
            // The whole file after all: what the part held goes.
            if (m_have > 0 && !restart()) {
                m_reply->abort();
                return;
            }
            m_total = length;
        } else if (code == 416 && m_have > 0) {
            return startOver(); // the part is no prefix of this file
        } else {
            m_failure.emplace(Code::serverStatus, m_job->model.fileName(), QString::number(code));
            m_reply->abort();
            return;
        }
        if (m_total > m_job->model.bytes()) {
            m_failure.emplace(Code::tooLarge, m_job->model.fileName(),
                              megabytes(m_job->model.bytes()));
            m_reply->abort();
            return;
        }
        if (m_total > 0 && !roomFor(m_total - m_have)) {
            m_failure.emplace(Code::noSpace, m_job->model.fileName(), megabytes(m_total));
            m_reply->abort();
        }
    }

    // The answer does not continue the part: the file is asked for whole.
    void startOver() {
        m_startOver = true;
        m_reply->abort();
    }

    bool restart() {
        m_have = 0;
        m_shown = 0;
        m_sha1.reset();
        if (m_part.resize(0)) return true;
        m_failure.emplace(Code::cannotWrite, m_job->model.fileName(), m_job->folder);
        return false;
    }

    // A piece of the file; false ends the transfer.
    bool receive(const QByteArray& data) {
        if (!m_headersSeen || m_failure || m_startOver) return true; // dropped with the answer
        if (m_have + data.size() > m_job->model.bytes()) {
            m_failure.emplace(Code::tooLarge, m_job->model.fileName(),
                              megabytes(m_job->model.bytes()));
            return false;
        }
        errno = 0;
        if (m_part.write(data) != data.size()) {
            const int why = errno;
            if (why == ENOSPC || why == EFBIG || why == EDQUOT)
                m_failure.emplace(Code::noSpace, m_job->model.fileName(),
                                  megabytes(m_total > 0 ? m_total : m_job->model.bytes()));
            else
                m_failure.emplace(Code::cannotWrite, m_job->model.fileName(), m_job->folder);
            return false;
        }
        m_sha1.addData(data);
        m_have += data.size();
        if (m_have - m_shown >= kProgressStep || m_have == m_total) {
            m_shown = m_have;
            postToMain([have = m_have, total = m_total > 0 ? m_total : m_job->model.bytes()] {
                SpeechModelDownload::shared().progressed(have, total);
            });
        }
        return true;
    }

    void finished() {
        // What came with the end; a length past the model's, announced in the head.
        m_body->drain();
        if (m_body->stop() == ReplyBody::Stop::tooLarge && !m_failure)
            m_failure.emplace(Code::tooLarge, m_job->model.fileName(),
                              megabytes(m_job->model.bytes()));
        m_body.reset();
        QNetworkReply* reply = std::exchange(m_reply, nullptr);
        reply->deleteLater();
        if (m_startOver && !m_stopped && !m_failure && !m_startedOver) {
            m_startOver = false;
            m_startedOver = true;
            if (!restart()) return done(m_failure);
            return request();
        }
        if (m_stopped) return fail(Code::interrupted);
        if (m_failure) return done(m_failure);
        if (reply->error() != QNetworkReply::NoError || m_startOver) {
            if (m_headersSeen || m_startOver) return fail(Code::connectionLost);
            return fail(Code::noConnection, source().host());
        }
        ::fdatasync(m_part.handle());
        m_part.close();
        // A file that matches its checksum is whole, whatever length the answer gave: after a
        // redirect a reply may show the redirect's headers beside the final answer's status.
        if (m_sha1.result().toHex() != m_job->model.sha1) {
            if (m_total >= 0 && m_have < m_total) return fail(Code::connectionLost);
            QFile::remove(m_partPath);
            return fail(Code::damaged);
        }
        if (QFileInfo::exists(m_job->target)) {
            QFile::remove(m_partPath); // a model put there meanwhile wins
        } else if (!QFile::rename(m_partPath, m_job->target)) {
            return fail(Code::cannotWrite, m_job->folder);
        }
        done(std::nullopt);
    }

    bool roomFor(qint64 bytes) const {
        const QStorageInfo disk(m_job->folder);
        if (!disk.isValid() || disk.bytesAvailable() < 0) return true; // unknown: the writes tell
        return disk.bytesAvailable() >= bytes + kSpareBytes;
    }

    void fail(Code code, const QString& detail = {}) {
        done(SpeechModelError(code, m_job->model.fileName(), detail, m_job->folder));
    }

    void done(std::optional<SpeechModelError> error) {
        m_deadline.stop();
        m_part.close();
        // A part with nothing in it is no head start, and what came with more than the file
        // is not the file.
        if (error && (QFileInfo(m_partPath).size() == 0 || error->code() == Code::tooLarge))
            QFile::remove(m_partPath);
        m_worker.finished(this, m_job, std::move(error));
        deleteLater();
    }

    Worker& m_worker;
    std::shared_ptr<Job> m_job;
    QString m_partPath;
    QFile m_part;
    QCryptographicHash m_sha1;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<ReplyBody> m_body; // of m_reply
    QTimer m_deadline;
    qint64 m_have = 0;   // bytes in the part, all hashed
    qint64 m_total = -1; // the whole file's size, once the server said it
    qint64 m_shown = 0;
    bool m_headersSeen = false;
    bool m_startOver = false;
    bool m_startedOver = false;
    bool m_stopped = false;
    std::optional<SpeechModelError> m_failure;
};

void WhisperModelDownloader::Worker::start(const std::shared_ptr<Job>& job) {
    auto* transfer = new Transfer(*this, job);
    m_transfers.insert(transfer);
    transfer->begin();
}

void WhisperModelDownloader::Worker::stopAll() {
    m_stopping = true;
    const auto transfers = m_transfers; // each leaves the set as it ends
    for (Transfer* t : transfers)
        t->stop();
}

WhisperModelDownloader::WhisperModelDownloader(QUrl baseURL)
    : WhisperModelDownloader(std::move(baseURL), Pace()) {}

WhisperModelDownloader::WhisperModelDownloader(QUrl baseURL, Pace pace)
    : m_baseURL(std::move(baseURL))
    , m_pace(pace)
    , m_shared(std::make_shared<Shared>()) {}

WhisperModelDownloader::~WhisperModelDownloader() {
    stop();
}

void WhisperModelDownloader::stop() {
    std::unique_ptr<QThread> thread;
    Worker* worker = nullptr;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopped = true;
        m_shared->ending = true;
        thread = std::move(m_shared->thread);
        worker = std::exchange(m_shared->worker, nullptr);
    }
    if (thread) {
        QMetaObject::invokeMethod(
            worker,
            [worker] {
                worker->stopAll();
                worker->deleteLater(); // as its thread ends
            },
            Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
    }
    // Whoever still waits hears that it ended.
    std::map<QString, std::shared_ptr<Job>> left;
    {
        std::lock_guard lock(m_shared->mutex);
        left.swap(m_shared->running);
    }
    for (auto& [target, job] : left)
        job->settle(SpeechModelError(SpeechModelError::Code::interrupted, job->model.fileName()));
}

QUrl WhisperModelDownloader::defaultBaseURL() {
    const QString mirror = qEnvironmentVariable("NOLVEA_WHISPER_MODELS_URL").trimmed();
    return QUrl(mirror.isEmpty() ? QString::fromLatin1(kPublicModels) : mirror);
}

void WhisperModelDownloader::fetch(const KnownWhisperModel& model, const QString& folder) {
    const QString target = QDir(folder).filePath(model.fileName());
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->stopped)
            throw SpeechModelError(SpeechModelError::Code::interrupted, model.fileName());
        auto it = m_shared->running.find(target);
        if (it != m_shared->running.end()) {
            job = it->second;
        } else {
            job = std::make_shared<Job>();
            job->model = model;
            job->folder = folder;
            job->target = target;
            m_shared->running.emplace(target, job);
            if (!m_shared->thread) {
                m_shared->thread = std::make_unique<QThread>();
                m_shared->thread->setObjectName(QStringLiteral("Nolvea.modelos"));
                m_shared->worker = new Worker(m_baseURL, m_pace, m_shared);
                m_shared->worker->moveToThread(m_shared->thread.get());
                // Leaving waits for the transfers to end, their parts written; the part being
                // hashed hears of it first, on this thread, since the download thread is busy.
                if (auto* app = QCoreApplication::instance()) {
                    QObject::connect(
                        app, &QCoreApplication::aboutToQuit, app,
                        [weak = std::weak_ptr<Shared>(m_shared)] {
                            if (const auto shared = weak.lock()) shared->ending = true;
                        },
                        Qt::DirectConnection);
                    QObject::connect(app, &QCoreApplication::aboutToQuit, m_shared->worker,
                                     &Worker::stopAll, Qt::BlockingQueuedConnection);
                }
                m_shared->thread->start();
            }
            QMetaObject::invokeMethod(
                m_shared->worker, [worker = m_shared->worker, job] { worker->start(job); },
                Qt::QueuedConnection);
        }
    }
    job->wait();
}

} // namespace nolvea

#pragma once

#include "platform/linux/KnownWhisperModel.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>

namespace nolvea {

// Fetches whisper models over HTTP on a thread of its own: into `<file>.part` beside the
// target, resumed with a range request when a part is there, checked against the published
// SHA-1 and renamed into place only when whole and right. One transfer per target file,
// however many callers wait for it; a caller that gives up does not stop it. When the
// program quits (or this is destroyed) transfers stop and their parts stay for next time.
// A transfer never writes past the model's length, and ends when it has taken longer than
// its size allows at the slowest pace worth waiting for.
//
// Threads: the worker, its network access and its transfers live on the download thread
// ("Nolvea.modelos"); a fetch crosses to it as a queued call and waits for its job, settled
// once under the job's mutex (the progress goes to the main thread as queued calls). The map of
// running jobs is shared under `Shared::mutex`. A stop ends the transfers with a blocking call,
// then quits and joins the thread; the jobs still waiting are settled after it. A part left
// before is hashed on the download thread in pieces, and a stop (or the program's quitting)
// cuts that short through an atomic flag, set before the blocking call.
class WhisperModelDownloader {
public:
    struct Pace {
        qint64 slowestRate = 32 * 1024; // bytes a second
        std::chrono::milliseconds grace{60'000};

        // How long a transfer of `bytes` may take.
        std::chrono::milliseconds allowance(qint64 bytes) const {
            return grace +
                   std::chrono::milliseconds(bytes * 1000 / std::max<qint64>(slowestRate, 1));
        }
    };

    // Files are `<baseURL>/ggml-<name>.bin`.
    explicit WhisperModelDownloader(QUrl baseURL = defaultBaseURL());
    WhisperModelDownloader(QUrl baseURL, Pace pace);
    ~WhisperModelDownloader();

    WhisperModelDownloader(const WhisperModelDownloader&) = delete;
    WhisperModelDownloader& operator=(const WhisperModelDownloader&) = delete;

    // Blocks the calling thread (never call it on the main one) until `model` is in `folder`.
    // Throws `SpeechModelError`.
    void fetch(const KnownWhisperModel& model, const QString& folder);
    // Ends every transfer, keeping its part; later fetches fail at once. Done when the
    // program quits.
    void stop();

    QUrl baseURL() const { return m_baseURL; }

    // `NOLVEA_WHISPER_MODELS_URL` when set (a mirror), else the publisher's repository.
    static QUrl defaultBaseURL();

    struct Job;
    class Worker;

private:
    QUrl m_baseURL;
    Pace m_pace;
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace nolvea

#pragma once

#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace nolvea {

class AudioRecorder;
class AudioRecorderError;
class LiveTranscriber;

// The microphone and the transcription of one listening at a time: the recorder's buffers go
// to the transcriber on the audio thread, its levels and the transcriber's texts reach the
// owner on the main thread. Nothing here waits for the audio thread: the last buffers of a
// stopped listening reach its own transcription, whenever they come.
class ListeningSession : public QObject {
    Q_OBJECT

public:
    ListeningSession(std::unique_ptr<AudioRecorder> recorder,
                     std::unique_ptr<LiveTranscriber> transcriber, QObject* parent = nullptr);
    ~ListeningSession() override;

    // Main thread, each: a level (0 to 1), the text heard so far, a status line (while the
    // speech model is fetched, with how far it got; empty once it is in place).
    std::function<void(float)> onLevel;
    std::function<void(const QString&)> onPartial;
    std::function<void(const QString&)> onStatus;
    // Main thread: the microphone failed for the listening under way (it would not start, or
    // its audio server went away). What it heard before stays for `finish`.
    std::function<void(const QString&)> onFailure;
    // Main thread, once a listening: its microphone delivered its first audio. The device
    // opens on the audio thread, a while after `start` on a busy machine; what is said
    // before this is not heard.
    std::function<void()> onHearing;

    // Why listening cannot start at all: there is no input device.
    std::optional<AudioRecorderError> missingInput() const;
    // Opens a transcription and starts the microphone. Throws the recorder's error, with the
    // transcription cancelled.
    void start(const QString& localeID, const QStringList& vocabulary);
    // Ends recording; the transcription stays open for `finish`.
    void stop();
    // Ends recording and drops the transcription.
    void cancel();
    // The whole transcript of the recording stopped, once its last buffers are in; of a
    // microphone that failed on the way, of what it heard before. Throws the microphone's
    // failure when it heard nothing, or the transcription's.
    QCoro::Task<QString> finish();

    bool isRecording() const;
    // The status line told last; empty when there is none.
    const QString& status() const { return m_shown; }
    // The transcription waits for its speech model to arrive.
    bool isFetchingModel() const { return bool(m_download); }

    // "Baixando modelo de voz… 34%", or the megabytes so far while the size is not known.
    static QString withProgress(const QString& status, qint64 received, qint64 total);
    // The latest level heard (any thread wrote it).
    float lastLevel() const { return m_lastLevel->load(); }

private:
    struct Listening;

    void transcriberStatus(const QString& text);
    // Tells the status line, with the download's progress while the model is fetched.
    void tellStatus();
    void forgetStatus();

    std::unique_ptr<AudioRecorder> m_recorder;
    std::shared_ptr<LiveTranscriber> m_transcriber; // the audio thread holds it too
    std::shared_ptr<std::atomic<float>> m_lastLevel = std::make_shared<std::atomic<float>>(0);
    std::shared_ptr<Listening> m_current; // until it is finished or cancelled
    QString m_status;                     // the transcriber's own line
    QString m_shown;                      // with the progress, as told
    QMetaObject::Connection m_download;   // while the model is fetched
};

} // namespace nolvea

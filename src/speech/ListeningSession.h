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

    // Main thread, each: a level (0 to 1), the text heard so far, a status line.
    std::function<void(float)> onLevel;
    std::function<void(const QString&)> onPartial;
    std::function<void(const QString&)> onStatus;
    // Main thread: the microphone could not start for the listening under way.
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
    // The whole transcript of the recording stopped, once its last buffers are in. Throws the
    // microphone's failure, or the transcription's.
    QCoro::Task<QString> finish();

    bool isRecording() const;
    // The latest level heard (any thread wrote it).
    float lastLevel() const { return m_lastLevel->load(); }

private:
    struct Listening;

    std::unique_ptr<AudioRecorder> m_recorder;
    std::shared_ptr<LiveTranscriber> m_transcriber; // the audio thread holds it too
    std::shared_ptr<std::atomic<float>> m_lastLevel = std::make_shared<std::atomic<float>>(0);
    std::shared_ptr<Listening> m_current; // until it is finished or cancelled
};

} // namespace nolvea

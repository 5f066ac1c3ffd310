#pragma once

#include "platform/AudioBuffer.h"
#include "support/Promise.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <mutex>

namespace nolvea {

class SpeechEngine;

// Turns the audio of one listening period into text on this machine. `begin` opens a
// transcription that runs on a thread of its own; `feed` queues audio from any thread;
// `finish` closes the input and yields the whole transcript; `cancel` abandons it.
//
// Threads: the transcription's thread is detached and holds the engine, its input and its
// result by shared ownership, never `this`: the input crosses under the stream's mutex, the
// texts and the result as queued calls to the application object. Destroying the transcriber
// abandons the input and waits for nothing; the thread ends once its decoder returns.
class LiveTranscriber {
public:
    // Without an engine, the installed `SpeechEngine` is used.
    explicit LiveTranscriber(std::shared_ptr<SpeechEngine> engine = nullptr);
    ~LiveTranscriber();

    LiveTranscriber(const LiveTranscriber&) = delete;
    LiveTranscriber& operator=(const LiveTranscriber&) = delete;

    // Main thread. The text so far: final results and the current guess.
    std::function<void(const QString&)> onPartial;
    // Main thread. A status line: `downloadingStatus()` while the speech model is fetched, then
    // an empty one once it is in place. Nothing of a transcription abandoned.
    std::function<void(const QString&)> onStatus;

    static QString downloadingStatus() { return QStringLiteral("Baixando modelo de voz…"); }

    // Main thread. Cancels a running transcription and opens a new one.
    void begin(const QString& localeID, const QStringList& vocabulary);
    // Any thread. Queues a copy of the buffer for the open transcription; false (dropped)
    // when none is open.
    bool feed(const AudioBuffer& buffer);
    using Feed = std::function<bool(const AudioBuffer&)>;
    // Main thread. `feed` for the transcription open now alone: what it is given later goes
    // there until its input ends, whatever is opened meanwhile.
    Feed input() const;
    // Main thread. Ends the input and returns the final transcript, trimmed ("" when no
    // transcription was open). Throws the transcription's failure.
    QCoro::Task<QString> finish();
    // The same, with the last audio still on its way: the input ends once `lastAudio` is
    // settled, and a failure it carries ends the transcription with it.
    QCoro::Task<QString> finish(Promise<> lastAudio);
    // Main thread. Abandons the transcription without waiting for it.
    void cancel();

    bool isOpen() const;

    // Two pieces of text, with one blank between them unless either side already has one.
    static QString join(const QString& a, const QString& b);

private:
    struct Stream;
    struct Session;

    using Callback = std::function<void(const QString&)>;

    // The whole transcription, on its own thread: returns the final transcript. `onStatus` is
    // called on that thread and posts on.
    static QString run(SpeechEngine& engine, Stream& raw, const QString& localeID,
                       const QStringList& vocabulary, const Callback& onPartial,
                       const Callback& onStatus);
    // Detaches the open transcription's input, for the caller to close.
    std::shared_ptr<Stream> takeInput();

    std::shared_ptr<SpeechEngine> m_engine;
    // Guards `m_input` between the audio thread (feed) and the main thread.
    mutable std::mutex m_inputMutex;
    std::shared_ptr<Stream> m_input;
    std::shared_ptr<Session> m_session;
};

} // namespace nolvea

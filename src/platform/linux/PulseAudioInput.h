#pragma once

#include "platform/AudioInput.h"
#include "platform/AudioInputFactory.h"

#include <QThread>

#include <functional>
#include <memory>

namespace nolvea {

// Capture from the audio server's default source through libpulse. Each capture connects
// anew, so an audio server that restarted is found at the next start, and one that is gone is
// said. Requests are carried out in order on a thread of its own ("Nolvea.audio"), which waits
// there for a capture to end; each capture reads on a thread of its own, so that the tap never
// waits for the main thread, nor the main thread for the audio server.
//
// Threads: requests cross to the audio thread as queued calls, in order; the tap and the end
// are called on the capture's thread and must hand on what they do elsewhere. The destructor
// asks for a stop (which joins the capture's thread), then for the audio thread to leave, and
// waits for it: neither the tap nor the end is called after it returns.
class PulseAudioInput final : public AudioInput {
public:
    PulseAudioInput();
    // Waits for the audio thread to carry out what was asked of it.
    ~PulseAudioInput() override;

    AudioFormat format() override;
    void start(const AudioFormat& format, int frames, Tap tap, End end = {}) override;
    void stop() override;

    class Factory final : public AudioInputFactory {
    public:
        std::unique_ptr<AudioInput> create() override {
            return std::make_unique<PulseAudioInput>();
        }
    };

private:
    class Worker;
    // Carries out `request` on the audio thread after every one asked before.
    void ask(std::function<void()> request);

    QThread m_thread;
    Worker* m_worker = nullptr; // lives on m_thread, deleted when it finishes
};

} // namespace nolvea

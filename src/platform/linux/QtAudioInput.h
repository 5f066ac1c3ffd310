#pragma once

#include "platform/AudioInput.h"
#include "platform/AudioInputFactory.h"

#include <QThread>

#include <functional>
#include <memory>

namespace nolvea {

// Capture through Qt Multimedia's QAudioSource on the default input, run on a thread of its
// own ("Nolvea.audio") so that the tap never waits for the main thread, nor the main thread
// for the audio server.
class QtAudioInput final : public AudioInput {
public:
    QtAudioInput();
    // Waits for the audio thread to carry out what was asked of it.
    ~QtAudioInput() override;

    AudioFormat format() override;
    void start(const AudioFormat& format, int frames, Tap tap, End end = {}) override;
    void stop() override;

    class Factory final : public AudioInputFactory {
    public:
        std::unique_ptr<AudioInput> create() override { return std::make_unique<QtAudioInput>(); }
    };

private:
    class Worker;
    // Carries out `request` on the audio thread after every one asked before.
    void ask(std::function<void()> request);

    QThread m_thread;
    Worker* m_worker = nullptr; // lives on m_thread, deleted when it finishes
};

} // namespace nolvea

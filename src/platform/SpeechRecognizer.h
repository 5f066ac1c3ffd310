#pragma once

#include "platform/AudioBuffer.h"
#include "platform/SpeechResult.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace nolvea {

// One speech-to-text run over a stream of audio. Used by one thread at a time.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // The audio format it takes; invalid when it has none.
    virtual AudioFormat format() const = 0;
    // Makes these words or phrases likelier where the recognizer can; false when it could
    // use none of them.
    virtual bool setVocabulary(const QStringList& words) = 0;
    // `stop` is asked, from the recognizing thread, during long work; once it says true the
    // work ends early and its text is dropped.
    virtual void setInterruption(std::function<bool()> stop) {}
    // `ended` is asked, from the recognizing thread, while audio is worked on for a partial
    // result: once it says true (the input is complete), that work ends early and gives
    // nothing, so that the final result begins at once.
    virtual void setInputEnd(std::function<bool()> ended) {}
    // Throws `SpeechEngineError`.
    virtual void start() = 0;
    // Takes audio in `format()`; appends what it recognised so far.
    virtual void process(const AudioBuffer& buffer, std::vector<SpeechResult>& results) = 0;
    // The input is complete: appends the last final results. Throws `SpeechEngineError`.
    virtual void finish(std::vector<SpeechResult>& results) = 0;
};

} // namespace nolvea

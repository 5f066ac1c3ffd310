#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace nolvea {

// The desktop's own speech synthesizer. Main thread.
class SystemVoice {
public:
    enum class Quality { compact, enhanced, premium };
    struct Voice {
        QString identifier; // what `speak` takes
        QString name;
        Quality quality = Quality::compact;
        bool operator==(const Voice&) const = default;
    };

    using VoicesDone = std::function<void(std::vector<Voice>)>;

    virtual ~SystemVoice() = default;
    // The installed voices of the locale `localeID` (such as "pt-BR"), best first. May wait for
    // the synthesizer: a window that shows them asks through `listVoices`.
    virtual std::vector<Voice> voices(const QString& localeID) { return {}; }
    // The same voices without making the main thread wait for the synthesizer: `done` runs on
    // the main thread, at once when they are known and later otherwise.
    virtual void listVoices(const QString& localeID, VoicesDone done) { done(voices(localeID)); }
    // Voices were installed or removed: the next `voices` asks the synthesizer again.
    virtual void forgetVoices() {}
    // Speaks `text` with the voice whose identifier is `voiceID` (the best voice for Brazilian
    // Portuguese when empty or unknown) at `rate` (1 is the normal pace). `done` runs once on the
    // main thread when the speech ends, fails or is stopped.
    virtual void speak(const QString& text, const QString& voiceID, double rate,
                       std::function<void()> done) = 0;
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;
};

} // namespace nolvea

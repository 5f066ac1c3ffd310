#pragma once

#include "platform/SystemVoice.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

class QTextToSpeech;

namespace nolvea {

// The desktop's speech synthesizer through QTextToSpeech (speech-dispatcher, whose espeak-ng
// speaks Brazilian Portuguese).
class QtSystemVoice final : public QObject, public SystemVoice {
public:
    QtSystemVoice();
    ~QtSystemVoice() override;

    void speak(const QString& text, const QString& voiceID, double rate,
               std::function<void()> done) override;
    void stop() override;
    bool isSpeaking() const override;
    // The voices are named by the synthesizer; a name is also the identifier.
    std::vector<Voice> voices(const QString& localeID) override;
    // Asks a synthesizer connection of its own on the thread pool: connecting may start
    // speech-dispatcher and wait seconds for it. Requests for one locale share one asking.
    void listVoices(const QString& localeID, VoicesDone done) override;
    // Also has speech-dispatcher load its voices again and lets go of the synthesizer when it
    // is quiet, so that the next listing reconnects and sees them.
    void forgetVoices() override;

    // Which of the synthesizer's voices of a locale are offered, best first: espeak-ng's
    // "+variant" voices are one voice with another pitch and timbre, so only the voices
    // themselves are kept; MBROLA's recorded voices before espeak-ng's formant ones, and of
    // each, those of the locale's own country first.
    static std::vector<Voice> offered(const QStringList& names, const QString& localeID);
    // The name of the voice the next speech uses.
    QString voiceName();

private:
    QTextToSpeech& tts();
    void finish();
    void choose(const QString& voiceID);
    bool use(const QString& name);
    void ask(const QString& localeID);
    static QCoro::Task<> asking(QPointer<QtSystemVoice> self, QString localeID, quint64 era);
    void answer(const QString& localeID, quint64 era, std::optional<QStringList> names);

    std::unique_ptr<QTextToSpeech> m_tts;
    std::function<void()> m_done;
    bool m_started = false;
    std::map<QString, std::vector<Voice>> m_voices;       // by locale, asked once
    std::map<QString, std::vector<VoicesDone>> m_waiting; // by locale, while it is asked
    quint64 m_era = 0; // grows when the voices are forgotten: answers of before are stale
};

} // namespace nolvea

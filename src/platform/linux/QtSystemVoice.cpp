#include "platform/linux/QtSystemVoice.h"

#include "platform/linux/SpeechDispatcherReload.h"
#include "support/Detached.h"
#include "support/OffThread.h"

#include <QTextToSpeech>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace nolvea {

namespace {

const QString kBrazil = QStringLiteral("pt-BR");

// The synthesizer's locale for `localeID`: the same, else one of the same language.
std::optional<QLocale> synthesizerLocale(const QTextToSpeech& tts, const QString& localeID) {
    const QLocale wanted(localeID);
    const auto locales = tts.availableLocales();
    if (locales.contains(wanted)) return wanted;
    for (const QLocale& l : locales)
        if (l.language() == wanted.language()) return l;
    return std::nullopt;
}

// Qt's speech-dispatcher backend keeps its connections in one list without a lock: two
// connections are never made or closed at once, whichever thread makes them.
std::mutex& connecting() {
    static std::mutex m;
    return m;
}

std::unique_ptr<QTextToSpeech> connectSynthesizer() {
    const std::lock_guard lock(connecting());
    return std::make_unique<QTextToSpeech>();
}

void closeSynthesizer(std::unique_ptr<QTextToSpeech>& tts) {
    const std::lock_guard lock(connecting());
    tts.reset();
}

// The names of the voices of `localeID` on a connection of its own; none when no synthesizer
// answers. Any thread.
std::optional<QStringList> voiceNames(const QString& localeID) {
    auto tts = connectSynthesizer();
    std::optional<QStringList> names;
    if (tts->state() != QTextToSpeech::Error) {
        names.emplace();
        if (const auto locale = synthesizerLocale(*tts, localeID)) {
            tts->setLocale(*locale);
            for (const QVoice& v : tts->availableVoices())
                *names << v.name();
        }
    }
    closeSynthesizer(tts);
    return names;
}

} // namespace

QtSystemVoice::QtSystemVoice() = default;

QtSystemVoice::~QtSystemVoice() {
    m_done = nullptr;
    if (m_tts) m_tts->stop();
    closeSynthesizer(m_tts);
}

// Made at the first use, not at launch: connecting starts speech-dispatcher and waits for it,
// about a second that start-up and the first hotkey press should not pay.
QTextToSpeech& QtSystemVoice::tts() {
    if (m_tts) return *m_tts;
    m_tts = connectSynthesizer();
    if (const auto brazil = synthesizerLocale(*m_tts, kBrazil)) m_tts->setLocale(*brazil);
    QObject::connect(m_tts.get(), &QTextToSpeech::stateChanged, this,
                     [this](QTextToSpeech::State s) {
                         if (s == QTextToSpeech::Speaking) m_started = true;
                         if ((s == QTextToSpeech::Ready && m_started) || s == QTextToSpeech::Error)
                             finish();
                     });
    return *m_tts;
}

void QtSystemVoice::finish() {
    m_started = false;
    if (auto done = std::exchange(m_done, nullptr)) done();
}

std::vector<SystemVoice::Voice> QtSystemVoice::offered(const QStringList& names,
                                                       const QString& localeID) {
    const QString country = QLocale::territoryToString(QLocale(localeID).territory());
    std::vector<Voice> found;
    for (const QString& name : names) {
        if (name.contains(u'+')) continue;
        // espeak-ng's own voices are small formant synthesizers; through MBROLA ("brazil-mbrola-4")
        // it speaks with recorded diphones, much closer to a person.
        const bool recorded = name.contains(QLatin1String("mbrola"), Qt::CaseInsensitive);
        found.push_back({name, name, recorded ? Quality::enhanced : Quality::compact});
    }
    const auto rank = [&](const Voice& v) {
        return std::pair(v.quality == Quality::compact,
                         !v.name.contains(country, Qt::CaseInsensitive));
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const Voice& a, const Voice& b) { return rank(a) < rank(b); });
    return found;
}

std::vector<SystemVoice::Voice> QtSystemVoice::voices(const QString& localeID) {
    if (const auto known = m_voices.find(localeID); known != m_voices.end()) return known->second;
    std::vector<Voice> found;
    tts();
    if (const auto locale = synthesizerLocale(*m_tts, localeID)) {
        const QLocale before = m_tts->locale();
        const QVoice voice = m_tts->voice();
        m_tts->setLocale(*locale);
        QStringList names;
        for (const QVoice& v : m_tts->availableVoices())
            names << v.name();
        m_tts->setLocale(before);
        m_tts->setVoice(voice);
        found = offered(names, localeID);
    }
    m_voices[localeID] = found;
    return found;
}

void QtSystemVoice::listVoices(const QString& localeID, VoicesDone done) {
    if (const auto known = m_voices.find(localeID); known != m_voices.end()) {
        done(known->second);
        return;
    }
    auto& waiting = m_waiting[localeID];
    waiting.push_back(std::move(done));
    if (waiting.size() == 1) ask(localeID);
}

void QtSystemVoice::ask(const QString& localeID) {
    detach(asking(this, localeID, m_era), QStringLiteral("Listar as vozes do sistema"));
}

QCoro::Task<> QtSystemVoice::asking(QPointer<QtSystemVoice> self, QString localeID, quint64 era) {
    auto names = co_await offThread([localeID] { return voiceNames(localeID); });
    if (self) self->answer(localeID, era, std::move(names));
}

void QtSystemVoice::answer(const QString& localeID, quint64 era, std::optional<QStringList> names) {
    if (era != m_era) {
        // Voices were installed meanwhile: this answer may not have them.
        ask(localeID);
        return;
    }
    auto found = names ? offered(*names, localeID) : std::vector<Voice>{};
    // Without a synthesizer nothing is kept: one started later is asked next time.
    if (names) m_voices[localeID] = found;
    const auto waiting = m_waiting.extract(localeID);
    if (waiting.empty()) return;
    for (const auto& done : waiting.mapped())
        done(found);
}

void QtSystemVoice::forgetVoices() {
    m_voices.clear();
    ++m_era;
    SpeechDispatcherReload::request();
    // Qt lists the voices when it connects: a new connection sees the reloaded ones.
    if (m_tts && !m_done) closeSynthesizer(m_tts);
}

QString QtSystemVoice::voiceName() {
    return tts().voice().name();
}

bool QtSystemVoice::use(const QString& name) {
    if (name.isEmpty()) return false;
    auto take = [&] {
        for (const QVoice& v : m_tts->availableVoices())
            if (v.name() == name) {
                m_tts->setVoice(v);
                return true;
            }
        return false;
    };
    if (take()) return true;
    // A voice of another language than the last one spoken.
    const QLocale before = m_tts->locale();
    for (const QLocale& l : m_tts->availableLocales()) {
        if (l == before) continue;
        m_tts->setLocale(l);
        if (take()) return true;
    }
    m_tts->setLocale(before);
    return false;
}

void QtSystemVoice::choose(const QString& voiceID) {
    if (use(voiceID)) return;
    // Automatic: the best voice of Brazilian Portuguese, not the engine's default for the
    // language (espeak-ng's is the one of Portugal).
    if (const auto brazil = synthesizerLocale(*m_tts, kBrazil)) m_tts->setLocale(*brazil);
    const auto best = voices(kBrazil);
    if (!best.empty()) use(best.front().identifier);
}

void QtSystemVoice::speak(const QString& text, const QString& voiceID, double rate,
                          std::function<void()> done) {
    stop();
    m_done = std::move(done);
    if (tts().state() == QTextToSpeech::Error) {
        // No synthesizer: end at once, on a later turn of the loop.
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    choose(voiceID);
    // 1 is the normal pace; QTextToSpeech counts from -1 to 1 around 0.
    m_tts->setRate(std::clamp(rate > 0 ? rate - 1.0 : 0.0, -1.0, 1.0));
    m_started = false;
    m_tts->say(text);
}

void QtSystemVoice::stop() {
    const bool pending = bool(m_done);
    if (m_tts) m_tts->stop();
    if (pending) finish();
}

// The synthesizer tells of a stop a moment after it: until then it still says "speaking".
// Only speech of ours that has not ended or been stopped counts.
bool QtSystemVoice::isSpeaking() const {
    return m_done && m_tts && m_tts->state() == QTextToSpeech::Speaking;
}

} // namespace nolvea

/*
 * Finds pocketsphinx models on disk and lends decoders to recognizers through a pool shared by the
 * engine and every recognizer. open() takes an idle decoder for the locale, or loads one from the
 * first root whose locale folder is complete. A recognizer feeds 16 kHz mono samples and splits
 * phrases at pauses. When destroyed, it returns its decoder under its key. Decoders given extra
 * words go back under a key naming those words, so the same vocabulary later reuses them. Library
 * setup and teardown share one process-wide mutex.
 */
#include "platform/linux/PocketsphinxEngine.h"

#include "platform/SpeechEngineError.h"
#include "platform/linux/PocketsphinxModule.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace nolvea {

namespace {

// The library keeps one log file for the whole process and swaps it as decoders come and
// go: they are made and freed one at a time.
std::mutex libraryMutex;

// A model counts only when all three paths were found.
struct Model {
    QString hmm, lm, dict;
    bool isComplete() const { return !hmm.isEmpty() && !lm.isEmpty() && !dict.isEmpty(); }
};

// Entries are scanned in name order, so when several files fit one slot, the last alphabetically
// wins. Files with "-phone" in the name are never taken as the language model.
Model findModel(const QString& folder) {
    Model m;
    QDir dir(folder);
    for (const QFileInfo& e :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = e.fileName();
        if (e.isDir() && QFileInfo::exists(e.filePath() + QStringLiteral("/mdef")))
            m.hmm = e.filePath();
        else if (e.isFile() && !name.contains(QLatin1String("-phone")) &&
                 (name.endsWith(QLatin1String(".lm.bin")) || name.endsWith(QLatin1String(".lm")) ||
                  name.endsWith(QLatin1String(".lm.DMP"))))
            m.lm = e.filePath();
        else if (e.isFile() &&
                 (name.endsWith(QLatin1String(".dict")) || name.endsWith(QLatin1String(".dic"))))
            m.dict = e.filePath();
    }
    return m;
}

// "pt_BR.UTF-8" → "pt-br"; empty → the built-in default.
QString normalise(const QString& id) {
    // Drops the codeset and modifier, then lower-cases with hyphens. For example,
    // "de_DE.UTF-8@euro" becomes "de_DE" and then "de-de".
    QString s = id.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).trimmed();
    s.replace(QLatin1Char('_'), QLatin1Char('-'));
    s = s.toLower();
    return s.isEmpty() ? QStringLiteral("en-us") : s;
}

} // namespace

// The shared_ptr keeps the pool alive while any recognizer holds a decoder, even after the engine
// is gone. `idle` maps a key, either a locale or a locale plus added words, to decoders not in
// use.
struct PocketsphinxEngine::Pool {
    explicit Pool(QString moduleFile)
        : module(std::move(moduleFile)) {}

    PocketsphinxModule module;
    std::mutex mutex;
    std::map<QString, std::vector<ps_decoder_t*>> idle;

    // By the time the pool is destroyed no recognizer holds it, so every decoder is idle. They are
    // freed under the library mutex.
    ~Pool() {
        std::lock_guard lock(libraryMutex);
        for (auto& [locale, decoders] : idle)
            for (ps_decoder_t* d : decoders)
                module.functions()->freeDecoder(d); // there are decoders: it is loaded
    }

    ps_decoder_t* take(const QString& locale) {
        std::lock_guard lock(mutex);
        // operator[] creates an empty list for an unseen key, and the most recently returned
        // decoder is handed out first.
        auto& list = idle[locale];
        if (list.empty()) return nullptr;
        ps_decoder_t* d = list.back();
        list.pop_back();
        return d;
    }

    void give(const QString& locale, ps_decoder_t* d) {
        std::lock_guard lock(mutex);
        idle[locale].push_back(d);
    }
};

namespace {

// Passes the three paths as argument pairs and sends the library's log to /dev/null. The
// configuration is freed after the decoder is made, and a null from either step reaches open(),
// which throws.
ps_decoder_t* makeDecoder(const PocketsphinxFunctions& ps, const Model& model) {
    std::lock_guard lock(libraryMutex);
    const QByteArray hmm = QFile::encodeName(model.hmm), lm = QFile::encodeName(model.lm),
                     dict = QFile::encodeName(model.dict);
    cmd_ln_t* config =
        ps.configure(nullptr, ps.arguments(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                     "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
    if (!config) return nullptr;
    ps_decoder_t* d = ps.makeDecoder(config);
    ps.freeConfiguration(config);
    return d;
}

class PocketsphinxRecognizer final : public SpeechRecognizer {
public:
    // m_key starts as the locale and changes only in setVocabulary. m_library refers into the
    // pool's module, which m_pool keeps alive.
    PocketsphinxRecognizer(std::shared_ptr<PocketsphinxEngine::Pool> pool, QString locale,
                           ps_decoder_t* decoder)
        : m_library(*pool->module.functions())
        , m_pool(std::move(pool))
        , m_locale(std::move(locale))
        , m_key(m_locale)
        , m_ps(decoder) {}

    ~PocketsphinxRecognizer() override {
        // Closes an open utterance, so the decoder goes back to the pool with none in progress.
        if (m_inUtterance) m_library.endUtterance(m_ps);
        m_pool->give(m_key, m_ps);
    }

    AudioFormat format() const override { return {16000, 1, AudioFormat::Sample::int16}; }

    bool setVocabulary(const QStringList& words) override {
        // Known words need nothing; a new word made of known parts ("PostgreSQL-Admin",
        // "nolveaBot") gets their pronunciations in a row.
        std::vector<std::pair<QByteArray, QByteArray>> additions;
        bool used = false;
        for (const QString& phrase : words) {
            for (const QString& token :
                 phrase.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                // Tokens are lower-cased for lookup. The result is true when any token is known or
                // any addition is accepted.
                const QByteArray word = token.toLower().toUtf8();
                if (lookup(word)) {
                    used = true;
                    continue;
                }
                const auto phones = composedPhones(token);
                // An unknown token with an unknown part, or with no letters, is skipped silently.
                if (phones.isEmpty()) continue;
                additions.emplace_back(word, phones);
            }
        }
        // With nothing new to add, the recognizer keeps its decoder and key.
        if (additions.empty()) return used;
        // Added words stay in a decoder: it goes back to the pool under a key of its own, and
        // a later run with the same words takes it again instead of adding them once more.
        std::sort(additions.begin(), additions.end());
        QString key = m_locale;
        for (const auto& a : additions)
            key += QLatin1Char('|') + QString::fromUtf8(a.first);
        // When a decoder already holding exactly these additions is idle, it is swapped in, and
        // the current one goes back under its old key.
        if (ps_decoder_t* ready = m_pool->take(key)) {
            m_pool->give(m_key, m_ps);
            m_ps = ready;
            m_key = key;
            return true;
        }
        // The key is set before adding, so the decoder returns under the new key even if some
        // words are refused.
        m_key = key;
        for (size_t i = 0; i < additions.size(); ++i) {
            // Only the last addWord passes TRUE, so the library updates its search once, after all
            // the words.
            const bool last = i + 1 == additions.size();
            if (m_library.addWord(m_ps, additions[i].first.constData(),
                                  additions[i].second.constData(), last ? TRUE : FALSE) >= 0)
                used = true;
        }
        return used;
    }

    void start() override {
        // A new recording: the noise level and loudness a pooled decoder learnt from an
        // earlier one must not colour this one.
        m_library.startStream(m_ps);
        // On failure m_inUtterance stays false, so the destructor will not end an utterance.
        if (m_library.startUtterance(m_ps) < 0)
            throw SpeechEngineError(QStringLiteral("O reconhecimento de voz não pôde começar."));
        m_inUtterance = true;
    }

    void process(const AudioBuffer& buffer, std::vector<SpeechResult>& results) override {
        if (!m_inUtterance) return;
        // The bytes are read as int16 samples per format(); mono means one sample per frame.
        const auto* samples = reinterpret_cast<const int16*>(buffer.data.constData());
        m_library.processRaw(m_ps, samples, size_t(buffer.frames()), FALSE, FALSE);
        const bool inSpeech = m_library.inSpeech(m_ps);
        if (inSpeech) m_heardSpeech = true;
        // A pause ends a phrase only after speech has been heard. If restarting fails,
        // m_inUtterance stays false and later buffers are ignored.
        if (!inSpeech && m_heardSpeech) {
            // A pause ends a phrase: settle it and go on with a new one.
            settle(results);
            m_heardSpeech = false;
            if (m_library.startUtterance(m_ps) >= 0) m_inUtterance = true;
            return;
        }
        const QString guess = hypothesis();
        // A partial result is reported only when the guess changes and is non-empty.
        if (guess != m_guess) {
            m_guess = guess;
            if (!guess.isEmpty()) results.push_back({guess, false});
        }
    }

    void finish(std::vector<SpeechResult>& results) override {
        // Reports the phrase in progress; when no utterance is open, nothing is added.
        if (m_inUtterance) settle(results);
    }

private:
    bool lookup(const QByteArray& word) {
        char* phones = m_library.lookupWord(m_ps, word.constData());
        if (!phones) return false;
        m_library.freeText(phones);
        return true;
    }

    // Splits camel case and runs of capitals: "PostgreSQL-Admin" gives "Postgre", "SQL" and
    // "Admin". The phones of the parts are joined with spaces, and any unknown part yields an
    // empty result.
    QByteArray composedPhones(const QString& token) {
        static const QRegularExpression parts(
            QStringLiteral("[A-Z]?[a-z]+|[A-Z]+(?![a-z])|[a-z]+"));
        QByteArray all;
        auto it = parts.globalMatch(token);
        int count = 0;
        while (it.hasNext()) {
            const QByteArray part = it.next().captured().toLower().toUtf8();
            char* phones = m_library.lookupWord(m_ps, part.constData());
            if (!phones) return {};
            if (!all.isEmpty()) all += ' ';
            all += phones;
            m_library.freeText(phones);
            ++count;
        }
        return count > 0 ? all : QByteArray();
    }

    QString hypothesis() {
        int32 score = 0;
        const char* hyp = m_library.hypothesis(m_ps, &score);
        return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
    }

    // The utterance is ended before reading, so the hypothesis is final. Clearing m_guess makes
    // the next phrase's first partial always reported.
    void settle(std::vector<SpeechResult>& results) {
        m_library.endUtterance(m_ps);
        m_inUtterance = false;
        const QString text = hypothesis();
        m_guess.clear();
        if (!text.isEmpty()) results.push_back({text, true});
    }

    const PocketsphinxFunctions& m_library;
    std::shared_ptr<PocketsphinxEngine::Pool> m_pool;
    QString m_locale;
    QString m_key; // the pool entry this decoder returns to
    ps_decoder_t* m_ps;
    // True between a successful startUtterance and its endUtterance; it guards process(), finish()
    // and the destructor.
    bool m_inUtterance = false;
    // Keeps a pause before any speech from ending the phrase.
    bool m_heardSpeech = false;
    QString m_guess;
};

} // namespace

PocketsphinxEngine::PocketsphinxEngine(QStringList modelRoots, QString moduleFile)
    : m_roots(std::move(modelRoots))
    , m_pool(std::make_shared<Pool>(std::move(moduleFile))) {}

PocketsphinxEngine::~PocketsphinxEngine() = default;

QString PocketsphinxEngine::modelFolder(const QString& locale) const {
    // Roots are tried in the given order, and the first complete folder wins.
    for (const QString& root : m_roots) {
        const QString folder = root + QLatin1Char('/') + locale;
        if (findModel(folder).isComplete()) return folder;
    }
    return {};
}

std::optional<QString> PocketsphinxEngine::supportedLocale(const QString& localeID) {
    const QString wanted = normalise(localeID);
    if (!modelFolder(wanted).isEmpty()) return wanted;
    // A bare "pt" takes the first folder, in name order, that starts with "pt-" and is complete,
    // for example "pt-br" before "pt-pt".
    if (!wanted.contains(QLatin1Char('-'))) {
        // A bare language takes the first region that has a model.
        for (const QString& root : m_roots)
            for (const QString& name :
                 QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                if (name.startsWith(wanted + QLatin1Char('-')) && !modelFolder(name).isEmpty())
                    return name;
    }
    return std::nullopt;
}

std::unique_ptr<SpeechRecognizer> PocketsphinxEngine::open(const QString& locale) {
    // Uses the exact key only, so decoders holding added words, stored under longer keys, are
    // never handed out here.
    ps_decoder_t* d = m_pool->take(locale);
    if (!d) {
        const QString folder = modelFolder(locale);
        if (folder.isEmpty())
            throw SpeechEngineError(QStringLiteral("Modelo de voz não encontrado para ") + locale +
                                    QLatin1Char('.'));
        const PocketsphinxFunctions* ps = m_pool->module.functions();
        // A null function table, meaning the module is not loaded, is reported as a load failure.
        d = ps ? makeDecoder(*ps, findModel(folder)) : nullptr;
        if (!d)
            throw SpeechEngineError(
                QStringLiteral("Não foi possível carregar o modelo de voz de ") + locale +
                QLatin1Char('.'));
    }
    return std::make_unique<PocketsphinxRecognizer>(m_pool, locale, d);
}

void PocketsphinxEngine::preload(const QString& locale) {
    // The temporary recognizer dies at the end of this statement. A missing model throws here just
    // as it does in open().
    open(locale); // the recognizer hands its decoder back to the pool at once
}

} // namespace nolvea

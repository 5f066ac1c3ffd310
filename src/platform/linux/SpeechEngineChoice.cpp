/*
 * Presents several named speech engines as one engine. supportedLocale asks each option in order
 * and returns a locale of the form "name:own locale", and route splits that string back into the
 * option and the engine's own locale, so isInstalled, install and open reach the engine that
 * answered. The order of the options decides which engine is preferred.
 */
#include "platform/linux/SpeechEngineChoice.h"

#include "platform/SpeechEngineError.h"
#include "platform/linux/PocketsphinxEngine.h"
#include "platform/linux/WhisperEngine.h"
#include "platform/linux/WhisperModelDownloader.h"

namespace nolvea {

namespace {

// Joins the engine name to the engine's locale. route takes the name as the text before the first
// ':', so a name containing ':' would never match.
constexpr QLatin1Char kSeparator(':');

} // namespace

SpeechEngineChoice::SpeechEngineChoice(std::vector<Option> options)
    : m_options(std::move(options)) {}

std::shared_ptr<SpeechEngineChoice>
SpeechEngineChoice::standard(const QString& whisperModels, const QStringList& pocketsphinxRoots) {
    WhisperEngine::Options whisper;
    whisper.downloader = std::make_shared<WhisperModelDownloader>();
    return std::make_shared<SpeechEngineChoice>(std::vector<Option>{
        {QStringLiteral("whisper"), std::make_shared<WhisperEngine>(whisperModels, whisper)},
        {QStringLiteral("pocketsphinx"), std::make_shared<PocketsphinxEngine>(pocketsphinxRoots)},
    });
}

std::optional<QString> SpeechEngineChoice::supportedLocale(const QString& localeID) {
    // A model on this machine first: English keeps the packaged pocketsphinx model rather
    // than fetching a whisper one.
    std::optional<QString> needsInstall;
    for (const Option& o : m_options) {
        const auto locale = o.engine->supportedLocale(localeID);
        if (!locale) continue;
        // An engine with its model already present wins at once, even when an earlier option could
        // fetch one. With whisper supporting a locale but lacking its model and pocketsphinx
        // having its model, the result is "pocketsphinx:" plus pocketsphinx's locale.
        if (o.engine->isInstalled(*locale)) return o.name + kSeparator + *locale;
        // Only the first option needing an install is remembered; it is returned when no option
        // has a model.
        if (!needsInstall) needsInstall = o.name + kSeparator + *locale;
    }
    return needsInstall;
}

QString SpeechEngineChoice::engineFor(const QString& localeID) {
    const auto locale = supportedLocale(localeID);
    return locale ? locale->section(kSeparator, 0, 0) : QString();
}

std::shared_ptr<SpeechEngine> SpeechEngineChoice::engine(const QString& name) const {
    for (const Option& o : m_options)
        if (o.name == name) return o.engine;
    return nullptr;
}

std::pair<const SpeechEngineChoice::Option*, QString>
SpeechEngineChoice::route(const QString& locale) const {
    // section(kSeparator, 1) keeps everything after the first ':', including any further colons.
    const QString name = locale.section(kSeparator, 0, 0);
    for (const Option& o : m_options)
        if (o.name == name) return {&o, locale.section(kSeparator, 1)};
    return {nullptr, {}};
}

bool SpeechEngineChoice::isInstalled(const QString& locale) {
    const auto [option, own] = route(locale);
    // A locale naming no known engine counts as installed here, while open throws for it.
    return !option || option->engine->isInstalled(own);
}

void SpeechEngineChoice::install(const QString& locale) {
    const auto [option, own] = route(locale);
    if (option) option->engine->install(own);
}

std::unique_ptr<SpeechRecognizer> SpeechEngineChoice::open(const QString& locale) {
    const auto [option, own] = route(locale);
    if (!option)
        throw SpeechEngineError(QStringLiteral("Modelo de voz não encontrado para ") + locale +
                                QLatin1Char('.'));
    return option->engine->open(own);
}

} // namespace nolvea

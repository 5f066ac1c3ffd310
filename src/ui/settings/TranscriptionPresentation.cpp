/*
 * Turns the speech engine's locale answer and a model download's progress into the Portuguese
 * lines shown under the language setting and in the about card. engine() classifies a locale
 * string by its prefix, engineFor() asks the installed SpeechEngine for that string, and
 * download() takes a snapshot of an active SpeechModelDownload. languageDetail and aboutLine join
 * an engine's line with an optional download through withDownload.
 */
#include "ui/settings/TranscriptionPresentation.h"

#include "platform/Platform.h"
#include "platform/SpeechEngine.h"
#include "platform/SpeechModelDownload.h"

namespace nolvea::TranscriptionPresentation {

namespace {

std::optional<QString> name(Engine engine) {
    // Only engines with a known display name get one; for other and none it returns nullopt, and
    // callers then fall back to a line without a name.
    switch (engine) {
    case Engine::whisper:
        return QStringLiteral("whisper.cpp");
    case Engine::pocketsphinx:
        return QStringLiteral("pocketsphinx");
    case Engine::other:
    case Engine::none:
        break;
    }
    return std::nullopt;
}

QString megabytes(qint64 bytes) {
    // Rounds to the nearest decimal megabyte: 12,499,999 bytes gives (12,499,999 + 500,000) /
    // 1,000,000 = 12, while 12,500,000 gives 13.
    return QString::number((bytes + 500'000) / 1'000'000);
}

QString withDownload(QString line, const std::optional<Download>& download) {
    if (download) line += QStringLiteral(" · ") + downloadText(*download);
    return line;
}

} // namespace

Engine engine(const std::optional<QString>& engineLocale) {
    if (!engineLocale) return Engine::none;
    // section(':', 0, 0) keeps the text before the first colon, so "whisper:pt-BR" gives
    // "whisper"; a string without a colon is compared whole.
    const QString prefix = engineLocale->section(u':', 0, 0);
    if (prefix == QLatin1String("whisper")) return Engine::whisper;
    if (prefix == QLatin1String("pocketsphinx")) return Engine::pocketsphinx;
    return Engine::other;
}

Engine engineFor(const QString& localeID) {
    const auto installed = Platform::find<SpeechEngine>();
    return engine(installed ? installed->supportedLocale(localeID) : std::nullopt);
}

std::optional<Download> download(const SpeechModelDownload* state) {
    // A null pointer and an inactive download both give nullopt, so a caller can pass the state
    // through without checking it.
    if (!state || !state->isActive()) return std::nullopt;
    return Download{state->modelName(), state->receivedBytes(), state->totalBytes()};
}

QString downloadText(const Download& download) {
    QString text = QStringLiteral("baixando o modelo ") + download.model;
    // received is capped at total, so a count running past the announced size never prints more
    // than it; with total 0 (unknown) only the model name is shown.
    if (download.total > 0)
        text += QStringLiteral(", ") + megabytes(std::min(download.received, download.total)) +
                QStringLiteral(" de ") + megabytes(download.total) + QStringLiteral(" MB");
    return text;
}

QString languageDetail(Engine engine, const std::optional<Download>& download) {
    if (engine == Engine::none)
        return QStringLiteral("Transcrição local: sem modelo de voz para este idioma");
    const auto n = name(engine);
    return withDownload(n ? QStringLiteral("Transcrição local (") + *n + u')'
                          : QStringLiteral("Transcrição local"),
                        download);
}

QString aboutLine(Engine engine, const std::optional<Download>& download) {
    if (engine == Engine::none)
        return QStringLiteral("Transcrição: sem modelo de voz para o idioma da fala");
    const auto n = name(engine);
    return withDownload(n ? QStringLiteral("Transcrição: ") + *n + QStringLiteral(" (no aparelho)")
                          : QStringLiteral("Transcrição: no aparelho"),
                        download);
}

} // namespace nolvea::TranscriptionPresentation

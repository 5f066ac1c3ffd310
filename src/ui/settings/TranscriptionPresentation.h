#pragma once

#include <QString>

#include <optional>

namespace nolvea {
class SpeechModelDownload;
}

namespace nolvea::TranscriptionPresentation {

// The on-device engine that would transcribe a language, told by the speech engine's own name
// for it ("whisper:pt-BR", absent when no engine has a model for the language).
enum class Engine { whisper, pocketsphinx, other, none };
Engine engine(const std::optional<QString>& engineLocale);
// The engine of the installed speech engine for the language `localeID`.
Engine engineFor(const QString& localeID);

// A speech model on its way to this machine.
struct Download {
    QString model; // its short name, "tiny"
    qint64 received = 0;
    qint64 total = 0; // 0 while unknown
};
// The download under way, if any.
std::optional<Download> download(const SpeechModelDownload* state);
// "baixando o modelo tiny, 12 de 79 MB".
QString downloadText(const Download& download);

// Under "Idioma da fala"; while a model downloads, it is named too.
QString languageDetail(Engine engine, const std::optional<Download>& download = std::nullopt);
// The first line of the about card, likewise.
QString aboutLine(Engine engine, const std::optional<Download>& download = std::nullopt);

} // namespace nolvea::TranscriptionPresentation

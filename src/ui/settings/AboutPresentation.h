#pragma once

#include "core/AIProvider.h"
#include "ui/settings/TranscriptionPresentation.h"

#include <QString>

#include <vector>

namespace nolvea::AboutPresentation {

// "Versão 1.2 (1234) · feito para o seu computador": the build as a plain decimal number.
QString versionLine(const QString& version, qint64 build);

struct InfoLine {
    QString text;
    QString symbol;
};
// "IA: LM Studio · qwen", the card's second line.
QString modelLine(AIProvider provider, const QString& model);
// The four lines of the card describing how Nolvea runs here; `dataFolder` is shown with the
// home folder as "~", and a speech model on its way is named on the first line.
std::vector<InfoLine>
infoLines(TranscriptionPresentation::Engine transcription, AIProvider provider,
          const QString& model, const QString& dataFolder, const QString& home,
          const std::optional<TranscriptionPresentation::Download>& download = std::nullopt);

} // namespace nolvea::AboutPresentation

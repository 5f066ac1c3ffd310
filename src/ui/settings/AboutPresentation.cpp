/*
 * Builds the text of the settings About card: the version line, the AI model line, and four info
 * lines, each paired with a symbol name. The data folder is shortened to start with "~" when it
 * lies under the home folder.
 */
#include "ui/settings/AboutPresentation.h"

namespace nolvea::AboutPresentation {

QString versionLine(const QString& version, qint64 build) {
    return QStringLiteral("Versão ") + version + QStringLiteral(" (") + QString::number(build) +
           QStringLiteral(") · feito para o seu computador");
}

QString modelLine(AIProvider provider, const QString& model) {
    return QStringLiteral("IA: ") + provider.label() + QStringLiteral(" · ") + model;
}

std::vector<InfoLine>
infoLines(TranscriptionPresentation::Engine transcription, AIProvider provider,
          const QString& model, const QString& dataFolder, const QString& home,
          const std::optional<TranscriptionPresentation::Download>& download) {
    QString folder = dataFolder;
    // The home folder is replaced only when the path equals it or continues with a "/". So
    // "/Users/x/data" with home "/Users/x" becomes "~/data", while "/Users/xy" is left whole. An
    // empty home changes nothing.
    if (!home.isEmpty() && (folder == home || folder.startsWith(home + u'/')))
        folder = u'~' + folder.mid(home.size());
    // Four lines in a fixed order (speech engine, AI model, interface, data folder), each with the
    // symbol drawn beside it.
    return {
        {TranscriptionPresentation::aboutLine(transcription, download), QStringLiteral("waveform")},
        {modelLine(provider, model), QStringLiteral("cpu")},
        {QStringLiteral("Interface: Qt"), QStringLiteral("macwindow")},
        {QStringLiteral("Dados: ") + folder, QStringLiteral("externaldrive")},
    };
}

} // namespace nolvea::AboutPresentation

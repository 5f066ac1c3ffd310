#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace nolvea {

// A whisper model published in the ggml format, as its publisher lists it: the name, the
// size on disk and the SHA-1 of the file. A download is kept only when its SHA-1 matches,
// and never grows past the file's length.
struct KnownWhisperModel {
    QString name;        // "base": the file is ggml-base.bin
    qint64 mebibytes{0}; // as listed, rounded
    QByteArray sha1;     // lower-case hex
    qint64 length{0};    // of the file, in bytes

    QString fileName() const { return QStringLiteral("ggml-") + name + QStringLiteral(".bin"); }
    // For the free-space check, the progress and the transfer's bound.
    qint64 bytes() const { return length; }
    bool isMultilingual() const { return !name.contains(QLatin1String(".en")); }

    static const std::vector<KnownWhisperModel>& all();
    static std::optional<KnownWhisperModel> find(const QString& name);
    // The one fetched for a language that has no model yet.
    static KnownWhisperModel standard();
};

} // namespace nolvea

#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace nolvea {

// Reads a file the program keeps for itself (history, settings, notes, configuration) without
// ever waiting on it: the path is opened without blocking and read only when it is a regular
// file of at most `maxBytes`. A named pipe, a device or a folder put in its place is told apart
// from a missing file, so a caller can set it aside and go on instead of hanging in open().
struct OwnFileRead {
    enum class Outcome {
        missing,    // nothing at the path
        read,       // `bytes` holds the whole file
        notAFile,   // a pipe, socket, device or folder stands at the path
        tooLarge,   // past the caller's limit
        unreadable, // the system refused to open or read it
    };
    Outcome outcome = Outcome::missing;
    QByteArray bytes;

    bool ok() const { return outcome == Outcome::read; }
    // Something stands at the path that could not be taken: the caller sets it aside.
    bool refused() const { return outcome != Outcome::read && outcome != Outcome::missing; }
    // Why a refused file was not read, in Portuguese, for the log.
    QString reason() const;
};

OwnFileRead readOwnFile(const QString& path, qint64 maxBytes);

// Opens such a file into `file` on the same terms, for a caller that reads it piece by piece
// (a model of hundreds of megabytes): `ok()` when it is open, and `bytes` stays empty.
OwnFileRead openOwnFile(QFile& file, const QString& path);

// Moves what stands at `path` to `path + ".descartado"` (replacing an earlier one there), or
// removes it when it cannot be moved, so the next write starts a fresh file. Returns where it
// went, empty when it was removed or nothing was there.
QString setOwnFileAside(const QString& path);

// Before a file of the program's own is opened for writing (a log): what stands at `path` and
// is no regular file, where opening would wait for a reader, is set aside the same way.
// Returns where it went, empty when nothing was moved.
QString setAsideUnlessRegular(const QString& path);

} // namespace nolvea

#pragma once

#include <QByteArray>
#include <QString>

class QFile;

namespace nolvea {

// Reads a file the program keeps for itself (history, settings, notes, configuration) without
// ever waiting on it: the path is opened without blocking and read only when it is a regular
// file of at most `maxBytes`. A named pipe, a device or a folder put in its place is told apart
// from a missing file, so a caller can set it aside and go on instead of hanging in open().
//
// One policy for every such file: what is no regular file, too large, or (the caller finds)
// not parseable is set aside with `setOwnFileAside`; a file that could not be opened or read
// for now (no descriptor left, EIO, EACCES) is left where it is, and neither replaced nor set
// aside: it is tried again later.
struct OwnFileRead {
    enum class Outcome {
        missing,    // nothing at the path
        read,       // `bytes` holds the whole file
        notAFile,   // a pipe, socket, device or folder stands at the path
        tooLarge,   // past the caller's limit
        unreadable, // the system refused to open or read it, for now
    };
    Outcome outcome = Outcome::missing;
    QByteArray bytes;

    bool ok() const { return outcome == Outcome::read; }
    // Something stands at the path that will never be taken: the caller sets it aside.
    bool refused() const { return outcome == Outcome::notAFile || outcome == Outcome::tooLarge; }
    // Why a refused file was not read, in Portuguese, for the log.
    QString reason() const;
};

OwnFileRead readOwnFile(const QString& path, qint64 maxBytes);

// Opens such a file into `file` on the same terms, for a caller that reads it piece by piece
// (a model of hundreds of megabytes): `ok()` when it is open, and `bytes` stays empty.
OwnFileRead openOwnFile(QFile& file, const QString& path);

// Moves what stands at `path` to "<path>.bad-<UTC stamp>" (with "-2", "-3"… when that name is
// taken: an earlier copy is never replaced), so the next write starts a fresh file. What is no
// regular file and cannot be moved is removed; a regular file that cannot be moved stays.
// Returns where it went, empty when it was not moved or nothing was there.
QString setOwnFileAside(const QString& path);

// Before a file of the program's own is opened for writing (a log): what stands at `path` and
// is no regular file, where opening would wait for a reader, is set aside the same way.
// Returns where it went, empty when nothing was moved.
QString setAsideUnlessRegular(const QString& path);

} // namespace nolvea

#include "agent/MailDrafts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace nolvea::MailDrafts {

namespace {

const QString kSuffix = QStringLiteral(".nolvea");

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The whole message in a new file at `path`, on the disk; no file there when it could not be.
bool writeWhole(const QString& path, const QByteArray& message) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool written = writeAll(fd, message) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) ::unlink(name.constData());
    return written;
}

} // namespace

QString folder(const QString& root) {
    return root + QStringLiteral("/.Drafts");
}

std::optional<QString> keep(const QString& root, const QByteArray& message) {
    const QDir drafts(folder(root));
    for (const char* sub : {"tmp", "new", "cur"})
        if (!drafts.mkpath(QLatin1String(sub))) return std::nullopt;
    // What a write cut short by a killed program left; only one program writes these.
    QDir tmp(drafts.filePath(QStringLiteral("tmp")));
    for (const QString& name : tmp.entryList({u'*' + kSuffix}, QDir::Files | QDir::Hidden))
        tmp.remove(name);
    // Written whole under "tmp", then moved into "cur" with the draft flag, as Maildir asks.
    const QString unique = QStringLiteral("%1.%2")
                               .arg(QDateTime::currentSecsSinceEpoch())
                               .arg(QUuid::createUuid().toString(QUuid::Id128)) +
                           kSuffix;
    const QString written = tmp.filePath(unique);
    if (!writeWhole(written, message)) return std::nullopt;
    const QString kept = drafts.filePath(QStringLiteral("cur/") + unique + QStringLiteral(":2,D"));
    if (!QFile::rename(written, kept)) {
        QFile::remove(written);
        return std::nullopt;
    }
    return kept;
}

} // namespace nolvea::MailDrafts

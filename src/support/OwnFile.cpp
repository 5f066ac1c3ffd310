#include "support/OwnFile.h"

#include "support/Clock.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolvea {

QString OwnFileRead::reason() const {
    switch (outcome) {
    case Outcome::missing:
        return QStringLiteral("não existe");
    case Outcome::read:
        return {};
    case Outcome::notAFile:
        return QStringLiteral("não é um arquivo comum");
    case Outcome::tooLarge:
        return QStringLiteral("grande demais");
    case Outcome::unreadable:
        return QStringLiteral("ilegível");
    }
    return {};
}

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens `path` for reading if it is a regular file; `info` is filled in then.
OwnFileRead::Outcome openRegular(const QString& path, Descriptor& file, struct stat& info) {
    using Outcome = OwnFileRead::Outcome;
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer for good.
    file.fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Outcome::missing;
        // A socket cannot be opened at all.
        return errno == ENXIO ? Outcome::notAFile : Outcome::unreadable;
    }
    if (::fstat(file.fd, &info) != 0) return Outcome::unreadable;
    if (!S_ISREG(info.st_mode)) return Outcome::notAFile;
    return Outcome::read;
}

} // namespace

OwnFileRead readOwnFile(const QString& path, qint64 maxBytes) {
    using Outcome = OwnFileRead::Outcome;
    Descriptor file{-1};
    struct stat info {};
    if (const Outcome opened = openRegular(path, file, info); opened != Outcome::read)
        return {opened, {}};
    if (info.st_size > maxBytes) return {Outcome::tooLarge, {}};

    // The size may change while it is read: read up to one byte past the limit to see it.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(std::min<qint64>(info.st_size, maxBytes) + 1));
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) return {Outcome::tooLarge, {}};
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(filled * 2, maxBytes + 1)));
        }
        const ssize_t got =
            ::read(file.fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {Outcome::unreadable, {}};
        if (got == 0) break;
        filled += got;
    }
    if (filled > maxBytes) return {Outcome::tooLarge, {}};
    bytes.truncate(filled);
    return {Outcome::read, std::move(bytes)};
}

OwnFileRead openOwnFile(QFile& file, const QString& path) {
    using Outcome = OwnFileRead::Outcome;
    Descriptor opened{-1};
    struct stat info {};
    if (const Outcome outcome = openRegular(path, opened, info); outcome != Outcome::read)
        return {outcome, {}};
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {Outcome::unreadable, {}};
    opened.fd = -1; // the file closes it now
    return {Outcome::read, {}};
}

QString setOwnFileAside(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return {};
    const QString base =
        path + QStringLiteral(".bad-") +
        Clock::shared().now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? base : base + u'-' + QString::number(n);
        const QByteArray asideNative = QFile::encodeName(aside);
        if (::renameat2(AT_FDCWD, native.constData(), AT_FDCWD, asideNative.constData(),
                        RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST) continue;
        // A file system without the flag: the name is checked first instead.
        if (errno == EINVAL || errno == ENOSYS) {
            struct stat taken {};
            if (::lstat(asideNative.constData(), &taken) == 0) continue;
            if (::rename(native.constData(), asideNative.constData()) == 0) return aside;
        }
        break;
    }
    // A pipe, socket or folder holds nothing of the person's: it goes.
    if (S_ISDIR(info.st_mode))
        ::rmdir(native.constData());
    else if (!S_ISREG(info.st_mode))
        ::unlink(native.constData());
    return {};
}

QString setAsideUnlessRegular(const QString& path) {
    struct stat info {};
    // Followed: a link to a pipe is no better than the pipe.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    return setOwnFileAside(path);
}

} // namespace nolvea

#include "core/AgentLog.h"

#include "core/AppPaths.h"
#include "support/AtomicFile.h"
#include "support/Clock.h"
#include "support/Graphemes.h"
#include "support/OwnFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nolvea {

namespace {

constexpr qsizetype kLineLimit = 1200;
constexpr qsizetype kTrimAt = 200001;
constexpr qsizetype kKeep = 150000;
// How much of a long log's end is read to cut it back: kKeep characters of four bytes each,
// and more.
constexpr qint64 kReadBack = 4 * 1024 * 1024;

// Opens the file for adding at its end when it is a regular file (or none yet); -1 with errno
// set otherwise. Never waits: a pipe with no reader is refused at once.
int openForAppend(const QByteArray& name) {
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const int fd = ::open(name.constData(), flags, 0600);
    struct stat info {};
    if (fd < 0 || (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))) return fd;
    ::close(fd);
    errno = ENXIO;
    return -1;
}

// Adds the bytes at the end of the file, made private if new. The file is never read here:
// what it holds stays as it is, whatever it is. A link, pipe or folder at its place is never
// written through: it is kept aside, and a new file begins.
std::optional<FileWriteError> appendTo(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    int fd = openForAppend(name);
    if (fd < 0 && (errno == ELOOP || errno == ENXIO || errno == EISDIR) &&
        !setOwnFileAside(path).isEmpty())
        fd = openForAppend(name);
    if (fd < 0) return FileWriteError(path, errno);
    int failure = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    for (qsizetype done = 0; done < bytes.size() && !failure;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            failure = errno;
        else if (n == 0)
            failure = EIO;
    }
    if (::close(fd) != 0 && !failure) failure = errno;
    if (failure) return FileWriteError(path, failure);
    return std::nullopt;
}

// One line of the file, its line feed included, and its length in characters: a line that
// is not UTF-8 counts one character a byte.
struct Line {
    QByteArray bytes;
    std::optional<QString> text; // when it decodes
    qsizetype characters = 0;
};

Line lineOf(QByteArray bytes) {
    Line line{std::move(bytes)};
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(line.bytes);
    if (decoder.hasError()) {
        line.characters = line.bytes.size();
    } else {
        line.characters = Graphemes::count(text);
        line.text = std::move(text);
    }
    return line;
}

// The last `kKeep` characters of a log of `kTrimAt` or more; nothing for a shorter one.
// Characters never span a line feed, so counting line by line counts the whole.
std::optional<QByteArray> cutBack(const QByteArray& all) {
    std::vector<Line> lines;
    qsizetype total = 0;
    for (qsizetype from = 0; from < all.size();) {
        const qsizetype feed = all.indexOf('\n', from);
        const qsizetype end = feed < 0 ? all.size() : feed + 1;
        lines.push_back(lineOf(all.mid(from, end - from)));
        total += lines.back().characters;
        from = end;
    }
    if (total < kTrimAt) return std::nullopt;
    QByteArrayList kept;
    qsizetype left = kKeep;
    for (auto line = lines.rbegin(); line != lines.rend() && left > 0; ++line) {
        if (line->characters <= left) {
            kept.prepend(line->bytes);
        } else if (line->text) {
            kept.prepend(Graphemes::last(*line->text, left).toUtf8());
        } else {
            kept.prepend(line->bytes.right(left));
        }
        left -= std::min(left, line->characters);
    }
    return kept.join();
}

void trimIfLong(const QString& path) {
    QFile file(path);
    const qint64 size = file.size();
    // Characters are never more than bytes: read only when it can matter.
    if (size < kTrimAt || !file.open(QIODevice::ReadOnly)) return;
    // Of a long file only its end is read, which holds more than the characters kept: a log
    // another program made huge costs no more than one of ours.
    QByteArray read;
    if (size > kReadBack && file.seek(size - kReadBack)) {
        read = file.read(kReadBack);
        // Whatever character the cut split goes.
        qsizetype from = 0;
        while (from < read.size() && (uchar(read[from]) & 0xC0) == 0x80)
            ++from;
        read.remove(0, from);
    } else {
        read = file.readAll();
    }
    file.close();
    auto kept = cutBack(read);
    // Shorter than the cut-back in what was read, the file is long all the same.
    if (!kept && size > kReadBack) kept = read;
    if (!kept) return;
    if (const auto failed = AtomicFile::write(path, *kept, AtomicFile::Access::Private))
        qWarning().noquote() << failed->message() << failed->reason();
}

} // namespace

AgentLog::AgentLog(QString path)
    : m_path(std::move(path)) {
    // What a cut-back cut short left beside it goes; nothing writes it yet.
    AtomicFile::removeLeftovers(m_path);
}

AgentLog& AgentLog::shared() {
    // Never destroyed, as the last steps use it whatever ran first at exit; what is queued is
    // written then.
    static AgentLog& log = []() -> AgentLog& {
        auto* made = new AgentLog(AppPaths::file(QStringLiteral("agent.log")));
        std::atexit([] { shared().flush(); });
        return *made;
    }();
    return log;
}

void AgentLog::write(const QString& line) {
    shared().append(line);
}

QString AgentLog::record(const QDateTime& when, const QString& line) {
    QString text = line;
    text.replace(u'\n', QStringLiteral(" \u23CE "));
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + u' ' +
           Graphemes::first(text, kLineLimit) + u'\n';
}

void AgentLog::append(const QString& line) {
    QByteArray rec = record(Clock::shared().now(), line).toUtf8();
    m_queue.async([path = m_path, rec = std::move(rec)] {
        if (const auto failed = appendTo(path, rec)) {
            qWarning().noquote() << failed->message() << failed->reason();
            return;
        }
        trimIfLong(path);
    });
}

void AgentLog::flush() {
    m_queue.drain();
}

} // namespace nolvea

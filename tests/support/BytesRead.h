#pragma once

#include <QByteArray>
#include <QFile>

namespace nolvea::test {

// What this process has read so far (files, pipes and sockets), by the kernel's count; -1
// where the kernel does not say.
inline qint64 bytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace nolvea::test

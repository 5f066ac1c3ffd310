/*
 * Measures resident memory through /proc. The constructor resets the kernel's high-water mark and
 * records the resident size, and grown() subtracts that start from VmHWM.
 */
#include "support/PeakMemory.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

#include <unistd.h>

namespace nolvea::test {

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
qint64 statusField(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

PeakMemory::PeakMemory() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) refs.write("5"); // high-water mark := resident now
    m_start = resident();
}

qint64 PeakMemory::grown() const {
    return statusField("VmHWM") - m_start;
}

void PeakMemory::print(const char* what, qint64 sent) const {
    // Shifting by 20 turns bytes into MiB, rounding down.
    if (sent < 0)
        std::printf("[   peak   ] %s: +%lld MiB resident\n", what, grown() >> 20);
    else
        std::printf("[   peak   ] %s: +%lld MiB resident, %lld MiB sent\n", what, grown() >> 20,
                    sent >> 20);
    std::fflush(stdout);
}

qint64 PeakMemory::resident() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    // statm's second field is the resident size in pages, so it is multiplied by the page size to
    // give bytes.
    return statm.readAll().split(' ').value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

} // namespace nolvea::test

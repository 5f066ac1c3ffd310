#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace nolvea::test {

// The state letter of process `pid` ('R', 'S', 'T' once stopped, 'Z' a zombie), or 0 when there
// is no such process.
inline char processState(qint64 pid) {
    if (pid <= 0) return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = stat.readAll();
    // "pid (name) state …": the name may hold anything, the last ')' ends it.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() ? line[close + 2] : 0;
}

// Whether process `pid` still runs. A zombie has ended: an orphan waits for the machine's init
// to reap it, which here may take seconds, and kill(pid, 0) still finds it until then.
inline bool running(qint64 pid) {
    const char state = processState(pid);
    return state != 0 && state != 'Z';
}

} // namespace nolvea::test

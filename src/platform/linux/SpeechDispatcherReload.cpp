#include "platform/linux/SpeechDispatcherReload.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <sys/types.h>

namespace nolvea::SpeechDispatcherReload {

QString pidFile() {
    // speech-dispatcher keeps its files in the runtime folder, else in ~/.cache.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) runtime = QDir::homePath() + QStringLiteral("/.cache");
    return runtime + QStringLiteral("/speech-dispatcher/pid/speech-dispatcher.pid");
}

bool request(const QString& pidFile) {
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 1) return false;
    // A stale file may name a process that has nothing to do with speech.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return false;
    const QByteArray name = comm.readAll().trimmed(); // cut to 15 bytes by the kernel
    if (name != "speech-dispatch" && name != "speech-dispatcher") return false;
    return ::kill(static_cast<pid_t>(pid), SIGHUP) == 0;
}

} // namespace nolvea::SpeechDispatcherReload

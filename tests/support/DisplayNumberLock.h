#pragma once

// The lock under which the test sessions of one machine (scripts/test-session) and the tests
// that start an X server of their own choose a display number: held from the choice until the
// server's socket is there, so that no two servers are started on one number.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nolvea::test {

class DisplayNumberLock {
public:
    DisplayNumberLock() {
        const QByteArray path = qgetenv("TMPDIR").isEmpty()
                                    ? QByteArray("/tmp/nolvea-test-displays.lock")
                                    : qgetenv("TMPDIR") + "/nolvea-test-displays.lock";
        m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~DisplayNumberLock() {
        if (m_fd < 0) return;
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    DisplayNumberLock(const DisplayNumberLock&) = delete;
    DisplayNumberLock& operator=(const DisplayNumberLock&) = delete;

    bool held() const { return m_fd >= 0; }

    // Where an X server on display `n` listens, and the file that claims the number.
    static QString socketPath(int n) { return "/tmp/.X11-unix/X" + QString::number(n); }
    static QString lockFilePath(int n) { return "/tmp/.X" + QString::number(n) + "-lock"; }
    // Neither a server's socket nor its lock file is there for display `n`.
    static bool isFree(int n) {
        return !QFile::exists(socketPath(n)) && !QFile::exists(lockFilePath(n));
    }

private:
    int m_fd = -1;
};

} // namespace nolvea::test

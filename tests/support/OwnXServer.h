#pragma once

// An X server of a test's own on a free display, which the test may end as a session does.

#include "support/Async.h"
#include "support/DisplayNumberLock.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>

namespace nolvea::test {

class OwnXServer {
public:
    // The number is chosen as the test sessions choose theirs (scripts/test-session), under
    // their lock and named, not left to the server: one that picks the lowest free number
    // writes no lock file, and a compositor's XWayland started meanwhile may take the same
    // number and undo its socket as either leaves.
    OwnXServer() {
        const DisplayNumberLock lock;
        if (!lock.held()) return;
        for (int n = 500; n < 900 && m_name.isEmpty(); ++n) {
            const QByteArray number = QByteArray::number(n);
            const QString socket = DisplayNumberLock::socketPath(n);
            const QString lockFile = DisplayNumberLock::lockFilePath(n);
            if (!DisplayNumberLock::isFree(n)) continue;
            m_server.start("Xvfb",
                           {":" + number, "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
            if (!m_server.waitForStarted(kPatience)) break;
            spinUntil(
                [&] {
                    return (QFile::exists(socket) && QFile::exists(lockFile)) ||
                           m_server.state() == QProcess::NotRunning;
                },
                kPatience);
            if (m_server.state() == QProcess::Running && QFile::exists(socket))
                m_name = ":" + number;
            else
                end();
        }
    }
    ~OwnXServer() { end(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // The display's name, ":N"; empty when the server did not start.
    const QByteArray& name() const { return m_name; }
    // Ends the server as a session's end does: asked to, it closes its clients and leaves.
    void end() {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (m_server.waitForFinished(kPatience)) return;
        m_server.kill();
        m_server.waitForFinished(kPatience);
    }

private:
    static constexpr int kPatience = 60'000;
    QProcess m_server;
    QByteArray m_name;
};

} // namespace nolvea::test

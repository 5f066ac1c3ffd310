#pragma once

// An X server of a test's own on a free display, which the test may end as a session does.

#include "support/Async.h"

#include <QByteArray>
#include <QProcess>

namespace nolvea::test {

class OwnXServer {
public:
    OwnXServer() {
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        if (!m_server.waitForStarted(kPatience)) return;
        QByteArray number;
        spinUntil(
            [&] {
                number += m_server.readAllStandardOutput();
                return number.contains('\n') || m_server.state() == QProcess::NotRunning;
            },
            kPatience);
        if (number.contains('\n')) m_name = ":" + number.trimmed();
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

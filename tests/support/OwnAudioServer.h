#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace nolvea::test {

// An audio server of the test's own, set up as the session's (a microphone "mic" that records
// what the null sink "virt" plays), which the test ends and starts again on the same socket.
// Point PULSE_SERVER at `address()` for the program and the players to use it.
class OwnAudioServer {
public:
    OwnAudioServer();
    ~OwnAudioServer();
    OwnAudioServer(const OwnAudioServer&) = delete;
    OwnAudioServer& operator=(const OwnAudioServer&) = delete;

    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }
    QString address() const { return QStringLiteral("unix:") + socket(); }
    // Up once a client is served.
    bool start();
    // As a crash or a restart by the desktop would: at once, leaving its clients behind.
    void end();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace nolvea::test

/*
 * Writes a startup script for a private pulseaudio into a temporary folder, then runs the server
 * against that script with the folder as its home and runtime folder, so nothing of the session's
 * own server is shared. start() may follow end() any number of times, since each run reuses the
 * same socket path. The server counts as up only once pactl gets an answer on that socket.
 */
#include "support/OwnAudioServer.h"

#include "support/Async.h"

#include <QFile>

namespace nolvea::test {

OwnAudioServer::OwnAudioServer() {
    QFile config(m_dir.filePath(QStringLiteral("default.pa")));
    // Nothing is reported here when the script cannot be written; the failure shows only when
    // start() waits for an answer.
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                 QFile::encodeName(socket()) +
                 "\nload-module module-null-sink sink_name=virt\n"
                 "load-module module-remap-source master=virt.monitor source_name=mic\n"
                 "set-default-source mic\nset-default-sink virt\n");
}

OwnAudioServer::~OwnAudioServer() {
    end();
}

bool OwnAudioServer::start() {
    // A killed server can leave its socket file behind; it is removed so the new server can take
    // the same path.
    QFile::remove(socket());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    // Off the session bus, where the session's own server holds the name.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disable-shm=yes"), QStringLiteral("-F"),
                    m_dir.filePath(QStringLiteral("default.pa"))});
    // A started process is not yet a serving one, so this waits until pactl's info request exits
    // with 0.
    return m_server.waitForStarted() && spinUntil([&] {
               return QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("-s"), socket(),
                                                                  QStringLiteral("info")}) == 0;
           });
}

void OwnAudioServer::end() {
    // Returning early on a stopped server lets the destructor run after an explicit end().
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.kill();
    m_server.waitForFinished();
}

} // namespace nolvea::test

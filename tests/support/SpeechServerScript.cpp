/*
 * Writes a fake uvx Python script, with its mode filled in, into ~/.local/bin, where it logs each
 * launch to ~/uvx-launches.txt; remove deletes both. Tests read the logged launches back, pick a
 * free loopback port, and ask whether a real uvx exists outside that folder. espeakWav renders
 * reference audio with the same espeak-ng voice the script uses.
 */
#include "support/SpeechServerScript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

namespace nolvea::test {

namespace {

QString binDir() {
    return QDir::homePath() + QStringLiteral("/.local/bin");
}
QString launchLog() {
    return QDir::homePath() + QStringLiteral("/uvx-launches.txt");
}

// The script logs its arguments before anything else, so exit and hang launches appear in launches
// too. In serve mode it reads the number after --port, answers GET with "ok" (200 only for "/"),
// and answers any POST with espeak-ng audio of the JSON field input.
const char* kScript = R"PY(#!/usr/bin/python3
import http.server, os, subprocess, sys, time, json
with open(os.path.expanduser("~/uvx-launches.txt"), "a") as f:
    f.write(" ".join(sys.argv[1:]) + "\n")
mode = "@MODE@"
print("starting", flush=True)
print("to stderr", file=sys.stderr, flush=True)
if mode == "exit":
    sys.exit(3)
if mode == "hang":
    time.sleep(600)
    sys.exit(0)
port = int(sys.argv[sys.argv.index("--port") + 1])

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200 if self.path == "/" else 404)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")
    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        wav = subprocess.run(["espeak-ng", "-v", "pt-br", "--stdout", body["input"]],
                             capture_output=True).stdout
        self.send_response(200)
        self.send_header("Content-Type", "audio/wav")
        self.send_header("Content-Length", str(len(wav)))
        self.end_headers()
        self.wfile.write(wav)
    def log_message(self, *args):
        pass

time.sleep(0.3)  # a server takes a moment to come up
http.server.HTTPServer(("127.0.0.1", port), Handler).serve_forever()
)PY";

} // namespace

void SpeechServerScript::install(Mode mode) {
    QDir().mkpath(binDir());
    QString script = QString::fromUtf8(kScript);
    // @MODE@ is the only placeholder, replaced by the word the script compares against.
    script.replace(QStringLiteral("@MODE@"), mode == Mode::serve        ? QStringLiteral("serve")
                                             : mode == Mode::exitAtOnce ? QStringLiteral("exit")
                                                                        : QStringLiteral("hang"));
    QFile f(binDir() + QStringLiteral("/uvx"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(script.toUtf8());
    f.close();
    // Owner read, write and execute, so the script can be run directly through its shebang line.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void SpeechServerScript::remove() {
    QFile::remove(binDir() + QStringLiteral("/uvx"));
    QFile::remove(launchLog());
}

bool SpeechServerScript::machineHasUv() {
    QStringList folders{QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin")};
    for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts))
        if (folder != binDir()) folders << folder;
    return !QStandardPaths::findExecutable(QStringLiteral("uvx"), folders).isEmpty();
}

QStringList SpeechServerScript::launches() {
    QFile f(launchLog());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

quint16 SpeechServerScript::freePort() {
    // Below the kernel's ephemeral range: a port it hands out for listen(0) or an outgoing
    // connection of another test, between this check and the server's own bind, would make the
    // server fail to start on a busy machine.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer server;
        // The probe server closes when it goes out of scope, freeing the port for the script to
        // bind.
        if (server.listen(QHostAddress::LocalHost, port)) return port;
    }
    // After 1000 taken ports, the kernel picks one instead.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QByteArray SpeechServerScript::espeakWav(const QString& text) {
    QProcess p;
    p.start(QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("pt-br"), QStringLiteral("--stdout"), text});
    // Output is read after at most 10 seconds, whether espeak-ng finished or not.
    p.waitForFinished(10000);
    return p.readAllStandardOutput();
}

} // namespace nolvea::test

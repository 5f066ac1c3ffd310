/*
 * Drives a helper GUI program over a line protocol: each request is one line on its stdin and each
 * reply the next line on its stdout, with text and clipboard data in base64. Construction prepares
 * the environment and window options, starts the helper and waits up to a minute for a line of the
 * form "ready <window> <pid>". Every other method is a command() round trip whose reply is parsed
 * after a fixed prefix. Unread output stays in m_output, so replies are matched to requests by
 * order alone. The destructor asks the helper to quit and kills it if it lingers.
 */
#include "support/FrontApp.h"

#include "support/Async.h"

#include <QProcessEnvironment>

namespace nolvea::test {

namespace {
QString helperPath() {
    return QStringLiteral(NOLVEA_BINARY_DIR "/tests/helpers/nolvea_front_app");
}
} // namespace

FrontApp::FrontApp()
    : FrontApp(Options{}) {}

FrontApp::FrontApp(const Options& options)
    : m_process(std::make_unique<QProcess>()) {
    auto env = QProcessEnvironment::systemEnvironment();
    // Forces Qt's Linux accessibility bridge on in the helper.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), options.platform);
    // Caller entries go in last, so they override the defaults above, the platform included.
    for (const QString& name : options.environment.keys())
        env.insert(name, options.environment.value(name));
    m_process->setProcessEnvironment(env);
    // The helper's stderr goes to the test's output, while stdout is kept for replies.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QRect& g = options.geometry;
    // The rect is passed as "x,y,w,h", so QRect(10, 20, 300, 200) gives "10,20,300,200".
    QStringList args{
        QStringLiteral("--app-class"),
        options.windowClass,
        QStringLiteral("--window-title"),
        options.title,
        QStringLiteral("--background"),
        options.color,
        QStringLiteral("--rect"),
        QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())};
    if (!options.iconColor.isEmpty()) args << QStringLiteral("--window-icon") << options.iconColor;
    m_process->start(helperPath(), args);
    // A toolkit starting on a loaded machine (a compositor of its own, the accessibility bus)
    // can take well over the usual answer's time before it says it is ready.
    const QByteArray ready = command({}, 60000);
    // "ready 4194305 1234" gives window 4194305 and pid 1234. Any other reply, including an empty
    // one on timeout or exit, leaves both as initialised.
    const QList<QByteArray> words = ready.split(' ');
    if (words.value(0) == "ready") {
        m_window = words.value(1).toULongLong();
        m_pid = words.value(2).toInt();
    }
}

FrontApp::~FrontApp() {
    if (m_process->state() == QProcess::NotRunning) return;
    m_process->write("quit\n");
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

QByteArray FrontApp::command(const QByteArray& line, int patienceMs) {
    // An empty line sends nothing and only waits for the next reply, as the constructor needs.
    if (!line.isEmpty()) m_process->write(line + '\n');
    qsizetype end = -1;
    spinUntil(
        [&] {
            m_output.append(m_process->readAllStandardOutput());
            end = m_output.indexOf('\n');
            return end >= 0 || m_process->state() == QProcess::NotRunning;
        },
        patienceMs);
    // No complete line arrived before patienceMs ran out or the process ended; any partial output
    // stays buffered.
    if (end < 0) return {};
    const QByteArray reply = m_output.left(end);
    // Drops the reply and its newline, keeping the bytes after it for the next call.
    m_output.remove(0, end + 1);
    return reply;
}

void FrontApp::focus() {
    command("focus");
}

namespace {
QList<quint32> keysOf(const QByteArray& reply) {
    QList<quint32> out;
    // "keys 26,1f" gives 0x26 and 0x1f. An empty reply splits into one empty word, which is
    // skipped, giving an empty list.
    for (const QByteArray& hex : reply.mid(reply.indexOf(' ') + 1).split(','))
        if (!hex.isEmpty()) out << hex.toUInt(nullptr, 16);
    return out;
}
} // namespace

QList<quint32> FrontApp::keysPressed() {
    return keysOf(command("keys"));
}

QList<quint32> FrontApp::keysReleased() {
    return keysOf(command("released"));
}

QString FrontApp::text() {
    const QByteArray reply = command("text");
    // mid(5) skips the "text " prefix.
    return QString::fromUtf8(QByteArray::fromBase64(reply.mid(5)));
}

void FrontApp::setText(const QString& text) {
    command("set " + text.toUtf8().toBase64());
}

void FrontApp::select(int start, int length) {
    command("select " + QByteArray::number(start) + ' ' + QByteArray::number(length));
}

void FrontApp::setCaret(int position) {
    command("caret " + QByteArray::number(position));
}

void FrontApp::setClipboard(const QList<QPair<QString, QByteArray>>& formats) {
    QByteArray line = "clip";
    for (const auto& [type, data] : formats)
        line += ' ' + type.toUtf8() + ' ' + data.toBase64();
    command(line);
}

QString FrontApp::clipboardText() {
    const QByteArray reply = command("clipboard");
    // mid(10) skips the "clipboard " prefix.
    return QString::fromUtf8(QByteArray::fromBase64(reply.mid(10)));
}

int FrontApp::clicks() {
    // "clicks 3" gives 3; mid(7) skips "clicks ".
    return command("clicks").mid(7).toInt();
}

std::pair<int, bool> FrontApp::pointerMoves() {
    const QList<QByteArray> words = command("pointer").split(' ');
    // "pointer 5 1" gives {5, true}.
    return {words.value(1).toInt(), words.value(2) == "1"};
}

bool FrontApp::isActive() {
    return command("active") == "active 1";
}

QString FrontApp::platformName() {
    // mid(9) skips the "platform " prefix.
    return QString::fromUtf8(command("platform").mid(9));
}

} // namespace nolvea::test

/*
 * Gives each compositor a private temporary folder with run and home subfolders, starts it with
 * its output in a log there, and learns its sockets from a ready file. The order is: construct,
 * check isValid(), pass reportSockets() to the compositor as its start-up command, then call
 * start(). sessionEnvironment() turns the returned Sockets into the variables its clients need.
 * The destructor uses the patience given to start() for terminating and then killing the process.
 */
#include "support/CompositorProcess.h"

#include "support/Async.h"

#include <QDir>
#include <QFile>

namespace nolvea::test {

CompositorProcess::CompositorProcess(const QString& name)
    : m_name(name)
    , m_folder(QDir::tempPath() + QStringLiteral("/nolvea-") + name + QStringLiteral("-XXXXXX")) {
    // Without the folder nothing is created, and isValid() stays false.
    if (!m_folder.isValid()) return;
    const QString runtime = root() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // Owner-only access, as the XDG base directory spec asks of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root() + QStringLiteral("/home"));
}

CompositorProcess::~CompositorProcess() {
    // m_process is null until start() is called, so then there is nothing to stop.
    if (!m_process || m_process->state() == QProcess::NotRunning) return;
    m_process->terminate();
    if (!m_process->waitForFinished(m_patience)) {
        m_process->kill();
        m_process->waitForFinished(m_patience);
    }
}

QProcessEnvironment CompositorProcess::environment() const {
    // Starts empty rather than from the system environment; PATH is copied so program lookup still
    // works.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), root() + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root() + QStringLiteral("/run"));
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    return env;
}

// Writing ready.part and then renaming it makes the ready file appear with all three lines at
// once, so start(), which only polls for its existence, never reads half of it.
QString CompositorProcess::reportSockets() const {
    // Double quotes only: KWin takes the command as one string in single quotes.
    return QStringLiteral("printf \"%s\\n%s\\n%s\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
                          "\"$XAUTHORITY\" >%1.part && mv %1.part %1")
        .arg(root() + QStringLiteral("/ready"));
}

std::optional<CompositorProcess::Sockets>
CompositorProcess::start(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int patience) {
    m_patience = patience;
    const QString log = root() + u'/' + m_name + QStringLiteral(".log");
    const QString ready = root() + QStringLiteral("/ready");
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->setStandardOutputFile(log);
    m_process->setStandardErrorFile(log, QIODevice::Append);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(patience)) {
        m_failure = m_name + QStringLiteral(" did not start");
        return std::nullopt;
    }
    // The wait also ends when the process exits. A compositor that dies fails at once instead of
    // after the full patience, and opening the ready file then decides the outcome.
    const bool up = spinUntil(
        [&] { return QFile::exists(ready) || m_process->state() == QProcess::NotRunning; },
        patience);
    QFile answer(ready);
    if (!up || !answer.open(QIODevice::ReadOnly)) {
        QFile logged(log);
        // If the log cannot be opened, its text is simply empty.
        logged.open(QIODevice::ReadOnly);
        m_failure =
            m_name + QStringLiteral(" did not come up: ") + QString::fromUtf8(logged.readAll());
        return std::nullopt;
    }
    const QStringList lines = QString::fromUtf8(answer.readAll()).split(u'\n');
    // A bare name is taken relative to the runtime folder, so "wayland-0" becomes
    // root/run/wayland-0. Missing lines come back as empty strings.
    const QString wayland = lines.value(0);
    return Sockets{wayland.startsWith(u'/') ? wayland : root() + QStringLiteral("/run/") + wayland,
                   lines.value(1), lines.value(2)};
}

QProcessEnvironment CompositorProcess::sessionEnvironment(const Sockets& sockets) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), sockets.wayland);
    env.insert(QStringLiteral("DISPLAY"), sockets.x11);
    // DISPLAY and WAYLAND_DISPLAY are set even when empty, XAUTHORITY only when known.
    if (!sockets.xauthority.isEmpty()) env.insert(QStringLiteral("XAUTHORITY"), sockets.xauthority);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return env;
}

} // namespace nolvea::test

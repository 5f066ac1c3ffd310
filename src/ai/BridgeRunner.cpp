/*
 * Runs one command-line tool as a child process and gathers its exit status, stdout and stderr
 * into a `BridgeRun`. Each run ignores SIGPIPE once per process and starts in a private working
 * folder. The environment has the tool's API key variables removed and PATH extended with common
 * install folders, and stdin gets the optional input. Start failures and timeouts become
 * `BridgeError::failed`; every other exit, including a non-zero one, is returned for the caller to
 * judge.
 */
#include "ai/BridgeRunner.h"

#include "support/ChildProcess.h"
#include "support/PeerText.h"
#include "support/PrivateTempDir.h"
#include "support/ProcessStartError.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <mutex>

#include <signal.h>
#include <sys/stat.h>

namespace nolvea {

// Only the last `kCharacters * 16` bytes of stderr are decoded and split into non-empty lines. The
// last three are joined by spaces and passed through `PeerText::cut`. For example, lines a..e give
// "c d e".
QString BridgeRun::errorText() const {
    // The last lines, of a tail short enough that a flood costs nothing.
    const QStringList lines =
        QString::fromUtf8(err.right(PeerText::kCharacters * 16)).split(u'\n', Qt::SkipEmptyParts);
    return PeerText::cut(lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(u' ').trimmed());
}

// Writing to a child that has already closed its stdin would otherwise raise SIGPIPE and end the
// whole process. `call_once` installs the handler once, even when several threads run tools.
void BridgeRunner::ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

QProcessEnvironment BridgeRunner::environment(AccountBridge::CLI cli) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With a key variable present the tool would bill the key instead of the account, so each one
    // listed for this tool is removed.
    for (const QString& key : AccountBridge::apiKeyVariables(cli))
        env.remove(key);
    // An empty inherited PATH is replaced by /usr/bin:/bin so basic commands still resolve. The
    // added folders come first and so take precedence.
    const QString inherited = env.value(QStringLiteral("PATH"));
    env.insert(QStringLiteral("PATH"),
               QStringList{QDir::homePath() + QStringLiteral("/.local/bin"),
                           QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
                           inherited.isEmpty() ? QStringLiteral("/usr/bin:/bin") : inherited}
                   .join(u':'));
    return env;
}

// Created under the private temp base on every call. Both the base and the folder are set to mode
// 0700, so only the user can list them.
QString BridgeRunner::workingFolder() {
    const QString base = PrivateTempDir::base();
    const QString folder = base + QStringLiteral("/nolvea-cli");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(base).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

QCoro::Task<BridgeRun> BridgeRunner::run(QString program, QStringList arguments,
                                         AccountBridge::CLI cli, std::optional<QByteArray> input,
                                         double timeout) {
    ignoreBrokenPipes();
    ChildProcess::Setup setup;
    setup.program = program;
    setup.arguments = arguments;
    setup.workingFolder = workingFolder();
    setup.environment = environment(cli);
    // Without input, stdin is the null device, so a tool that reads stdin sees end of file at once
    // instead of waiting.
    setup.input = input ? ChildProcess::Input::pipe : ChildProcess::Input::nullDevice;
    // Seconds become milliseconds, with negatives clamped to zero. For example, 2.5 s becomes 2500
    // ms.
    setup.timeLimit = Clock::Duration(qint64(std::llround(std::max(timeout, 0.0) * 1000.0)));
    setup.stopGrace = killGrace;

    ChildProcess child(std::move(setup));
    try {
        co_await child.start();
    } catch (const ProcessStartError& e) {
        throw AccountBridge::BridgeError::failed(cli, QStringLiteral("não foi possível iniciar (") +
                                                          e.reason() + QStringLiteral(")"));
    }
    if (input) {
        child.write(*input); // written as the pipe takes it, while the outputs are read
        child.closeInput();
    }
    const ChildProcess::Exit exit = co_await child.finished();
    // The message shows the timeout truncated to whole seconds: 90.7 becomes "90 s".
    if (exit.timedOut) {
        throw AccountBridge::BridgeError::failed(cli, QStringLiteral("não respondeu em ") +
                                                          QString::number(qint64(timeout)) +
                                                          QStringLiteral(" s"));
    }
    BridgeRun result;
    // A child ended by a signal reports -1, so callers that test `status == 0` treat it as a
    // failure.
    result.status = exit.signalled ? -1 : exit.status;
    result.out = exit.out;
    result.err = exit.err;
    co_return result;
}

} // namespace nolvea

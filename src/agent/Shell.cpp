/*
 * Builds a child-process setup from the arguments, awaits the run, and turns how it ended into a
 * result. Cancellation and the time limit become exceptions, and a clean exit returns trimmed
 * standard output. Any other end throws the tail of standard error, or the exit status when
 * standard error is empty.
 */
#include "agent/Shell.h"

#include "agent/ToolError.h"
#include "support/ChildProcess.h"
#include "support/Graphemes.h"

#include <QLocale>

#include <cmath>

namespace nolvea::Shell {

QCoro::Task<QString> run(QString executable, QStringList arguments, double timeout,
                         CancelToken cancel) {
    // A token that has already fired stops here, before any process is started.
    cancel.check();
    ChildProcess::Setup setup;
    setup.program = executable;
    setup.arguments = arguments;
    // Seconds become whole milliseconds, rounded, and a negative timeout counts as zero: 1.5 gives
    // 1500 ms and -3 gives 0.
    setup.timeLimit = Clock::Duration(qint64(std::llround(std::max(0.0, timeout) * 1000)));
    setup.stopGrace = killGrace;
    setup.cancel = cancel;
    setup.keptOutput = keptOutput;
    setup.owner = ChildProcess::Owner::person;

    const ChildProcess::Exit exit = co_await ChildProcess::run(std::move(setup));
    if (exit.cancelled) throw Cancelled();
    if (exit.timedOut)
        throw ToolError::failed(
            QStringLiteral("O programa não terminou em %1 s e foi interrompido.")
                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(timeout)));
    if (exit.status == 0 && !exit.signalled) co_return QString::fromUtf8(exit.out).trimmed();
    // Its last words, of a tail short enough that a flood costs nothing to read.
    const QByteArray errTail = exit.err.right(quotedErrorCharacters * 16);
    // Only the last 16000 bytes (sixteen per quoted character) are decoded, so a flood on standard
    // error is never converted in full.
    const QString err = QString::fromUtf8(errTail);
    if (!err.isEmpty()) {
        const QString tail = Graphemes::last(err, quotedErrorCharacters);
        // The quote is marked as cut when either the grapheme limit or the byte window dropped
        // something, so a leading ellipsis shows it is partial.
        const bool cut = tail.size() < err.size() || errTail.size() < exit.err.size();
        throw ToolError::failed(cut ? QStringLiteral("…") + tail : tail);
    }
    // Nothing was written to standard error, so the failure reports the exit status alone.
    throw ToolError::failed(QStringLiteral("Falhou (%1).").arg(exit.status));
}

} // namespace nolvea::Shell

#pragma once

#include "support/CancelToken.h"
#include "support/Clock.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace nolvea {

// One child process owned by this program. It runs in a process group of its own, so that a
// stop reaches the helpers it starts too; its output pipes are read while it runs, so that it
// never stalls on a full pipe; a stop sends SIGTERM to the group and SIGKILL after a grace, on
// the injectable clock.
//
// A child of ours ends with this program however it ends (a kill -9 too): the kernel sends it
// SIGKILL, and the group's keeper (nolvea-keeper, a small program in the group) kills the rest
// of the group. A helper that left the group (setsid, as daemons do) is out of reach. A child
// run for the person (a shortcut, the mail application) is stopped only when asked to; it and
// what it opens go on when this program ends.
//
// Signals go to the group only while its leader has not been reaped: until then the leader's
// id names our group and no other. The turn of the event loop that reaps a leader we asked to
// stop sends the group one last SIGKILL, for helpers that ignored the request (a group with
// members left keeps its id); after that nothing is sent, since the id may be handed out again.
//
// Dropping the object while the child runs stops it in the background; what is left goes away
// once the child has ended. Use it from the thread whose event loop runs it.
//
// Every group started and not yet seen to end is known to the process as a whole, so that
// the program's quit can end them all (`endAll`) before it leaves.
class ChildProcess {
public:
    // Never our own standard input: a child must not read what the person types at a
    // terminal that started us.
    enum class Input { nullDevice, pipe };
    // capture: both outputs read into `Exit` (or handed to the readers); logFile: both
    // appended to `logFile`.
    enum class Output { capture, discard, inherited, logFile };
    // Who the child is run for: this program, or the person (what it opens is theirs).
    enum class Owner { program, person };

    struct Setup {
        QString program;
        QStringList arguments;
        QString workingFolder;                          // ours when empty
        std::optional<QProcessEnvironment> environment; // ours when absent
        Input input = Input::nullDevice;
        Output output = Output::capture;
        QString logFile;
        Owner owner = Owner::program;
        std::optional<Clock::Duration> timeLimit; // counted from the start
        Clock::Duration stopGrace{2000};
        std::optional<CancelToken> cancel; // stops the child when it fires
        // Of each captured output no reader takes, only the last this many bytes are kept.
        qsizetype keptOutput = 4 * 1024 * 1024;
    };

    // How the child ended.
    struct Exit {
        int status = 0;         // the exit code, or the signal that ended it
        bool signalled = false; // ended by a signal
        bool timedOut = false;  // the time limit stopped it
        bool cancelled = false; // the cancel token stopped it
        QByteArray out;         // what no reader took, its last `keptOutput` bytes
        QByteArray err;
    };

    explicit ChildProcess(Setup setup);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Chunks of standard output or error go to these as they come, not into `Exit`. Set
    // before `start`.
    void onOutput(std::function<void(const QByteArray&)> reader);
    void onErrorOutput(std::function<void(const QByteArray&)> reader);
    // Runs once the child has ended, before `finished` resumes.
    void onFinished(std::function<void()> handler);

    // Starts the child; throws `ProcessStartError` when it cannot be started.
    QCoro::Task<> start();
    // Resumes once the child has ended. One waiter only.
    QCoro::Task<Exit> finished();
    // Starts the child and waits for its end; throws `ProcessStartError`.
    static QCoro::Task<Exit> run(Setup setup);

    // Queues bytes for standard input (`Input::pipe`), written as the pipe takes them; false
    // when the child does not run.
    bool write(const QByteArray& bytes);
    void closeInput();
    // SIGTERM to the group, SIGKILL after the grace; nothing once the child has ended.
    void stop();

    bool isRunning() const;
    // The leader's id while it runs, else 0.
    qint64 processId() const;

    // For the program's quit, from the thread that runs the children: asks every group of ours
    // still running (dropped handles included) to stop, waits up to `grace` for their leaders to
    // end, and kills each group that is left. Blocks; the children's handlers still run.
    // A helper that left its group (setsid) is out of reach.
    static void endAll(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    class Core;
    Core* m_core; // lives on by itself while the child runs after we are gone
};

} // namespace nolvea

// What the running program costs while nothing moves, measured from outside as a person uses it:
// processor time and context switches of the whole process (every thread) with only the tray
// icon, with each of its windows open and at rest, with the island and after the pill played
// the demo; and its resident memory after each was opened and closed once. Prints a table.
//
// Run inside the tests' desktop session, which has the accessibility bus this program presses
// the buttons through:
//   scripts/test-session build/bench/bench_idle
// NOLVEA_BENCH_PROGRAM names another build's program to measure (the code before a change, run
// in turn with this one). NOLVEA_IDLE_SECONDS sets the measuring time per state (10 by
// default); NOLVEA_IDLE_THREADS=1 adds each busy thread's share under its row;
// NOLVEA_IDLE_PERF=FOLDER records each state's measuring time with `perf record` (call graphs,
// processor-clock samples) into FOLDER, one file a state, for `perf report -i`;
// NOLVEA_IDLE_ONLY=TEXT starts only the programs with a state whose name holds TEXT (any case),
// to measure one state again and again.
#include "app/AccessibleTree.h"
#include "app/DevRun.h"
#include "core/AppPaths.h"
#include "core/HistoryStore.h"
#include "support/TestEnvironment.h"
#include "support/WindowManager.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <unistd.h>

// Xlib's macros last.
#include "app/X11Windows.h"

using namespace nolvea;
using namespace nolvea::test;

namespace {

// ---- Reading /proc ---------------------------------------------------------------------

struct ThreadUsage {
    QString name;
    double cpuSeconds = 0;
    quint64 switches = 0;
};

struct Usage {
    double rssMiB = 0;
    std::map<int, ThreadUsage> threads;
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A thread's time on a processor: nanoseconds from schedstat, or clock ticks from stat.
double cpuSecondsOf(const QString& dir) {
    const QList<QByteArray> sched = readAll(dir + "/schedstat").split(' ');
    if (!sched.isEmpty() && !sched[0].isEmpty()) return sched[0].toDouble() / 1e9;
    const QByteArray line = readAll(dir + "/stat");
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() <= 12) return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / ::sysconf(_SC_CLK_TCK);
}

quint64 switchesOf(const QString& dir) {
    quint64 n = 0;
    for (const QByteArray& l : readAll(dir + "/status").split('\n'))
        if (l.startsWith("voluntary_ctxt_switches:") || l.startsWith("nonvoluntary_ctxt_switches:"))
            n += l.mid(l.indexOf(':') + 1).trimmed().toULongLong();
    return n;
}

Usage usageOf(qint64 pid) {
    Usage u;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    for (const QString& tid : QDir(base + "/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = base + "/task/" + tid;
        ThreadUsage t{QString::fromUtf8(readAll(dir + "/comm").trimmed()), cpuSecondsOf(dir),
                      switchesOf(dir)};
        u.threads[tid.toInt()] = t;
    }
    for (const QByteArray& l : readAll(base + "/status").split('\n'))
        if (l.startsWith("VmRSS:")) u.rssMiB = l.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return u;
}

// ---- The desktop -----------------------------------------------------------------------

bool waitFor(const std::function<bool()>& done, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

void pause(double seconds) {
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

// A tray host for the whole run.
class TrayHost {
public:
    explicit TrayHost(const X11Windows& x) {
        m_trayer.start("trayer",
                       {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                        "24", "--transparent", "false", "--SetDockType", "true"});
        m_trayer.waitForStarted();
        waitFor([&] { return x.trayManager() != None; }, 5000);
    }
    ~TrayHost() {
        m_trayer.terminate();
        if (!m_trayer.waitForFinished(5000)) m_trayer.kill();
    }

private:
    QProcess m_trayer;
};

// The shown top-level windows of `pid` titled `title`.
QList<Window> windowsOf(const X11Windows& x, qint64 pid, const QString& title) {
    QList<Window> out;
    for (Window w : x.subtree(DefaultRootWindow(x.get())))
        if (x.pidOf(w) == pid && x.nameOf(w) == title && x.isViewable(w)) out << w;
    return out;
}

// Asks the window manager to close `w`, as its close button does.
void closeWindow(const X11Windows& x, Window w) {
    Display* d = x.get();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

void movePointer(const X11Windows& x, QPoint to) {
    XTestFakeMotionEvent(x.get(), -1, to.x(), to.y(), CurrentTime);
    XFlush(x.get());
}

// ---- The program -----------------------------------------------------------------------

struct Row {
    QString state;
    double cpuMsPer10s = -1;
    double switchesPerSecond = -1;
    double rssMiB = -1; // after it was opened and closed once
    QStringList threads;
};

class Program {
public:
    Program(X11Windows& x, bool onboarded, const QString& overlayStyle)
        : m_x(x) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir(config).removeRecursively();
        QDir().mkpath(config);
        configureSetting("hasCompletedOnboarding", onboarded);
        configureSetting("speakAnswers", false);
        configureSetting("overlayStyle", overlayStyle);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        const QString other = qEnvironmentVariable("NOLVEA_BENCH_PROGRAM");
        m_process.start(other.isEmpty() ? nolveaProgram() : other, {});
        m_process.waitForStarted(10000);
        m_started.start();
    }
    ~Program() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) m_process.kill();
        m_process.waitForFinished();
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Waits for the icon and for the tray host to stop moving it.
    bool waitForIcon() {
        Window icon = None;
        if (!waitFor([&] { return (icon = m_x.embeddedIconOf(pid())) != None; })) return false;
        int steady = 0;
        return waitFor([&] {
            const QRect now = m_x.geometry(icon);
            steady = now == m_icon ? steady + 1 : 0;
            m_icon = now;
            return steady >= 4;
        });
    }

    // Waits out what the program does once after it starts (the first update check, 20 s in),
    // so the rows show it at rest.
    void settleStartup() const {
        constexpr qint64 kStartupMs = 25000;
        const qint64 left = kStartupMs - m_started.elapsed();
        if (left > 0) pause(double(left) / 1000);
    }

    Window trayWindow() const {
        for (Window w : windowsOf(m_x, pid(), QStringLiteral("Nolvea")))
            if (m_x.geometry(w).width() == 340) return w;
        return None;
    }
    // A "Nolvea" window that is not the tray's: the pill.
    Window pill() const {
        for (Window w : windowsOf(m_x, pid(), QStringLiteral("Nolvea")))
            if (m_x.geometry(w).width() != 340) return w;
        return None;
    }

    // The history drawer: a tall window of the program against the left edge.
    Window drawer() const {
        for (Window w : m_x.subtree(DefaultRootWindow(m_x.get()))) {
            const QRect g = m_x.geometry(w);
            if (m_x.pidOf(w) == pid() && m_x.isViewable(w) && g.left() <= 0 && g.height() > 200)
                return w;
        }
        return None;
    }

    bool openTray() {
        if (trayWindow() != None) return true;
        m_x.click(m_icon.center());
        return waitFor([&] { return trayWindow() != None; }, 10000);
    }
    // Closed as the window manager closes it, so the pointer stays where it is.
    bool closeTray() {
        const Window tray = trayWindow();
        if (tray == None) return true;
        closeWindow(m_x, tray);
        return waitFor([&] { return trayWindow() == None; }, 10000);
    }
    // Presses a button of the tray window as a screen reader does.
    bool pressInTray(const QString& name) {
        if (!openTray()) return false;
        return waitFor(
            [&] {
                const AccessibleTree tree = AccessibleTree::of(pid());
                return tree.press("push button", name) || tree.press("button", name);
            },
            20000);
    }

    // Measures the process for `seconds` after `settle` seconds of rest.
    Row measure(const QString& state, double seconds, double settle = 3) {
        pause(settle);
        const std::unique_ptr<QProcess> perf = startProfile(state, seconds);
        const Usage before = usageOf(pid());
        pause(seconds);
        const Usage after = usageOf(pid());
        if (perf) perf->waitForFinished(30000);
        Row row;
        row.state = state;
        row.rssMiB = after.rssMiB;
        // Summed thread by thread: a thread that ended meanwhile took its counts with it, and
        // the process's own would then run backwards. What it did before it ended is lost.
        double cpuSeconds = 0;
        quint64 switches = 0;
        for (const auto& [tid, t] : after.threads) {
            const auto was = before.threads.find(tid);
            const double cpu =
                t.cpuSeconds - (was == before.threads.end() ? 0 : was->second.cpuSeconds);
            const quint64 sw =
                t.switches - (was == before.threads.end() ? 0 : was->second.switches);
            cpuSeconds += cpu;
            switches += sw;
            if (cpu / seconds < 0.001 && sw / seconds < 20) continue;
            row.threads << QStringLiteral("%1 (%2): %3 % of a core, %4 switches/s")
                               .arg(t.name)
                               .arg(tid)
                               .arg(100 * cpu / seconds, 0, 'f', 2)
                               .arg(double(sw) / seconds, 0, 'f', 0);
        }
        int ended = 0;
        for (const auto& [tid, t] : before.threads)
            ended += after.threads.count(tid) == 0;
        if (ended > 0) row.threads << QStringLiteral("%1 threads ended meanwhile").arg(ended);
        row.cpuMsPer10s = cpuSeconds * 1000 * 10 / seconds;
        row.switchesPerSecond = double(switches) / seconds;
        return row;
    }
    double rss() const { return usageOf(pid()).rssMiB; }

private:
    // `perf record` of the process while it is measured, when NOLVEA_IDLE_PERF names a folder.
    std::unique_ptr<QProcess> startProfile(const QString& state, double seconds) const {
        const QString folder = qEnvironmentVariable("NOLVEA_IDLE_PERF");
        if (folder.isEmpty()) return nullptr;
        QDir().mkpath(folder);
        QString name = state.toLower();
        name.replace(QRegularExpression("[^a-z0-9]+"), "-");
        auto perf = std::make_unique<QProcess>();
        perf->setStandardOutputFile(QProcess::nullDevice());
        perf->setStandardErrorFile(QProcess::nullDevice());
        perf->start("perf",
                    {"record", "-e", "cpu-clock", "-F", "1000", "--call-graph", "dwarf,16384", "-p",
                     QString::number(pid()), "-o", folder + "/" + name + ".data", "--", "sleep",
                     QString::number(seconds)});
        if (!perf->waitForStarted(5000)) {
            std::fprintf(stderr, "bench_idle: perf did not start\n");
            return nullptr;
        }
        return perf;
    }

    X11Windows& m_x;
    QProcess m_process;
    QElapsedTimer m_started;
    QRect m_icon;
};

QString cell(double v, int decimals) {
    return v < 0 ? QStringLiteral("—") : QString::number(v, 'f', decimals);
}

void print(const QList<Row>& rows, bool threads) {
    std::printf(
        "| State | CPU ms per 10 s | %% of a core | Context switches/s | RSS after (MiB) |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(r.state),
                    qPrintable(cell(r.cpuMsPer10s, 1)), qPrintable(cell(r.cpuMsPer10s / 100, 2)),
                    qPrintable(cell(r.switchesPerSecond, 0)), qPrintable(cell(r.rssMiB, 1)));
        if (threads)
            for (const QString& t : r.threads)
                std::printf("|   %s | | | | |\n", qPrintable(t));
    }
    std::fflush(stdout);
}

void fail(const char* what) {
    std::fprintf(stderr, "bench_idle: %s\n", what);
}

// The store's cap of entries, three an hour back over four days, where the program reads them.
void writeFullHistory() {
    HistoryStore history(AppPaths::file(QStringLiteral("history.json")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = HistoryStore::kCapacity - 1; i >= 0; --i) {
        const QString said =
            QStringLiteral("nota ditada número %1 sobre o relatório do projeto").arg(i);
        HistoryEntry e = HistoryEntry::make(i % 3 == 0 ? HistoryEntry::Kind::agent
                                                       : HistoryEntry::Kind::dictation,
                                            QStringLiteral("Kate"), said, said);
        e.date = now.addSecs(-1200 * i);
        history.add(e);
    }
    history.flush();
}

// Whether the program run measuring `states` is wanted: NOLVEA_IDLE_ONLY names part of one.
bool wanted(const QStringList& states) {
    const QString only = qEnvironmentVariable("NOLVEA_IDLE_ONLY");
    return only.isEmpty() || std::ranges::any_of(states, [&](const QString& state) {
               return state.contains(only, Qt::CaseInsensitive);
           });
}

} // namespace

int main(int argc, char** argv) {
    prepareEnvironment();
    QGuiApplication app(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("NOLVEA_IDLE_SECONDS")
                               ? qEnvironmentVariable("NOLVEA_IDLE_SECONDS").toDouble()
                               : 10;
    const bool threads = qEnvironmentVariableIntValue("NOLVEA_IDLE_THREADS") != 0;
    X11Windows x;
    if (!x.get()) {
        fail("no display: run it under scripts/test-session");
        return 1;
    }
    const test::WindowManager openbox;
    TrayHost host(x);
    if (x.trayManager() == None) {
        fail("no tray host (install trayer)");
        return 1;
    }
    QList<Row> rows;
    int status = 0;
    const QRect screen = x.geometry(DefaultRootWindow(x.get()));
    const QPoint away(screen.width() * 3 / 4, screen.height() * 3 / 4);
    movePointer(x, away);

    if (wanted({"Icon only", "Tray window open", "History drawer open", "Settings window open",
                "Pill idle, after the demo"})) {
        // The pill as the overlay: nothing on screen but the icon until something happens.
        Program nolvea(x, true, QStringLiteral("pill"));
        if (!nolvea.waitForIcon()) {
            fail("the icon never reached the tray");
            return 1;
        }
        nolvea.settleStartup();
        rows << nolvea.measure(QStringLiteral("Icon only"), seconds);

        if (nolvea.openTray()) {
            Row row = nolvea.measure(QStringLiteral("Tray window open"), seconds);
            nolvea.closeTray();
            pause(1);
            row.rssMiB = nolvea.rss();
            rows << row;
        } else {
            fail("the tray window did not open");
            status = 1;
        }

        // The drawer stays while the pointer rests on it.
        if (nolvea.pressInTray(QStringLiteral("Histórico"))) {
            Window drawer = None;
            waitFor([&] { return (drawer = nolvea.drawer()) != None; }, 10000);
            if (drawer != None) {
                movePointer(x, x.geometry(drawer).center());
                nolvea.closeTray();
                Row row = nolvea.measure(QStringLiteral("History drawer open"), seconds);
                movePointer(x, away);
                waitFor([&] { return !x.isViewable(drawer); }, 10000);
                pause(1);
                row.rssMiB = nolvea.rss();
                rows << row;
            } else {
                fail("the drawer did not show");
                status = 1;
            }
        }

        if (nolvea.pressInTray(QStringLiteral("Ajustes")) &&
            waitFor([&] { return !windowsOf(x, nolvea.pid(), "Ajustes da Nolvea").isEmpty(); })) {
            nolvea.closeTray();
            Row row = nolvea.measure(QStringLiteral("Settings window open"), seconds);
            for (Window w : windowsOf(x, nolvea.pid(), "Ajustes da Nolvea"))
                closeWindow(x, w);
            waitFor([&] { return windowsOf(x, nolvea.pid(), "Ajustes da Nolvea").isEmpty(); });
            pause(1);
            row.rssMiB = nolvea.rss();
            rows << row;
        } else {
            fail("the settings window did not open");
            status = 1;
        }

        // The demo plays every stage on the pill, which hides once it is back at rest.
        int hidden = 0;
        if (nolvea.pressInTray(QStringLiteral("Demo")) && nolvea.closeTray() &&
            waitFor([&] { return nolvea.pill() != None; }) &&
            waitFor(
                [&] {
                    // Gone for good: the pill may hide for a moment between two scenes.
                    hidden = nolvea.pill() == None ? hidden + 1 : 0;
                    return hidden >= 60;
                },
                120000)) {
            rows << nolvea.measure(QStringLiteral("Pill idle, after the demo"), seconds);
        } else {
            fail("the demo never showed and hid the pill");
            status = 1;
        }
        if (!nolvea.running()) status = 1;
    }
    if (wanted({"Island idle"})) {
        Program nolvea(x, true, QStringLiteral("notch"));
        if (nolvea.waitForIcon() &&
            waitFor([&] { return !windowsOf(x, nolvea.pid(), "Ilha do Nolvea").isEmpty(); })) {
            nolvea.settleStartup();
            rows << nolvea.measure(QStringLiteral("Island idle"), seconds);
        } else {
            fail("the island did not show");
            status = 1;
        }
    }
    if (wanted({"First run: onboarding open"})) {
        Program nolvea(x, false, QStringLiteral("pill"));
        if (waitFor(
                [&] { return !windowsOf(x, nolvea.pid(), "Boas-vindas à Nolvea").isEmpty(); })) {
            // Long past the welcome page's greeting (about 6 s) too.
            nolvea.settleStartup();
            rows << nolvea.measure(QStringLiteral("First run: onboarding open"), seconds);
        } else {
            fail("the onboarding did not show");
            status = 1;
        }
    }
    if (wanted({"Icon only, 300 entries", "History drawer open, 300 entries"})) {
        // At rest with a full history: the drawer makes its rows only once it opens.
        writeFullHistory();
        Program nolvea(x, true, QStringLiteral("pill"));
        if (nolvea.waitForIcon()) {
            nolvea.settleStartup();
            rows << nolvea.measure(QStringLiteral("Icon only, 300 entries"), seconds);
        } else {
            fail("the icon never reached the tray with a full history");
            status = 1;
        }
        Window drawer = None;
        if (nolvea.pressInTray(QStringLiteral("Histórico")) &&
            waitFor([&] { return (drawer = nolvea.drawer()) != None; }, 10000)) {
            movePointer(x, x.geometry(drawer).center());
            nolvea.closeTray();
            Row row = nolvea.measure(QStringLiteral("History drawer open, 300 entries"), seconds);
            movePointer(x, away);
            waitFor([&] { return !x.isViewable(drawer); }, 10000);
            pause(1);
            row.rssMiB = nolvea.rss();
            rows << row;
        } else {
            fail("the drawer did not show with a full history");
            status = 1;
        }
        QFile::remove(AppPaths::file(QStringLiteral("history.json")));
    }
    print(rows, threads);
    cleanEnvironment();
    return status;
}

// The running application measured from outside, as a person starts it under a tray host:
// the time from starting the program until its icon sits in the tray, beside a bare Qt program
// that only shows a tray icon (bench_bare_tray), and what it costs while it waits for the
// hotkey (resident memory, processor time over a minute of idling; set
// NOLVEA_BENCH_IDLE_SECONDS to shorten the minute). Run under Xvfb or a desktop session with
// trayer installed. BM_TrayIconAgainstBareQt starts the two in turn, so a shared machine's load
// weighs on both alike: its counters are medians over the pairs.
#include "BenchMain.h"
#include "app/DevRun.h"
#include "support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <vector>

#include <unistd.h>

// Xlib's macros last.
#include "app/X11Windows.h"

using namespace nolvea;

namespace {

// A tray host for the whole run, unless the session already has one.
class TrayHost {
public:
    explicit TrayHost(const test::X11Windows& x) {
        if (x.trayManager() != None) return;
        m_trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                  "--height", "24", "--transparent", "false"});
        m_trayer.waitForStarted();
        for (int i = 0; i < 500 && x.trayManager() == None; ++i)
            QThread::msleep(10);
    }
    ~TrayHost() {
        if (m_trayer.state() == QProcess::NotRunning) return;
        m_trayer.terminate();
        m_trayer.waitForFinished(5000);
    }

private:
    QProcess m_trayer;
};

void prepareSettings() {
    test::configureSetting("hasCompletedOnboarding", true);
    test::configureSetting("speakAnswers", false);
}

// The program measured: this build's, or another build's named by NOLVEA_BENCH_PROGRAM (to
// measure the code before a change in turn with it).
QString benchedProgram() {
    const QString other = qEnvironmentVariable("NOLVEA_BENCH_PROGRAM");
    return other.isEmpty() ? test::nolveaProgram() : other;
}

QString bareTrayProgram() {
    return QStringLiteral(NOLVEA_BINARY_DIR "/bench/bench_bare_tray");
}

double residentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

struct Arrival {
    double seconds = -1; // negative when the icon never came
    double rssMiB = 0;   // resident memory once it was there
};

// Starts `program` and waits, polling every millisecond, for its icon in the tray.
Arrival startUntilTrayIcon(QProcess& process, const test::X11Windows& x,
                           const QString& program = benchedProgram()) {
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForStarted(10000)) return {};
    const qint64 pid = process.processId();
    while (timer.elapsed() < 20000) {
        if (x.embeddedIconOf(pid) != None)
            return {double(timer.nsecsElapsed()) / 1e9, residentMiB(pid)};
        QThread::usleep(1000);
    }
    return {};
}

void stop(QProcess& nolvea) {
    nolvea.terminate();
    if (!nolvea.waitForFinished(10000)) nolvea.kill();
    nolvea.waitForFinished();
}

void BM_ColdStartToTrayIcon(benchmark::State& state) {
    test::X11Windows x;
    if (!x.get()) return state.SkipWithError("no display");
    TrayHost host(x);
    if (x.trayManager() == None) return state.SkipWithError("no tray host (install trayer)");
    prepareSettings();
    const QString program = state.range(0) == 0 ? benchedProgram() : bareTrayProgram();
    double rss = 0;
    for (auto _ : state) {
        QProcess process;
        const Arrival arrival = startUntilTrayIcon(process, x, program);
        stop(process);
        if (arrival.seconds < 0) {
            state.SkipWithError("the icon never reached the tray");
            break;
        }
        rss = std::max(rss, arrival.rssMiB);
        state.SetIterationTime(arrival.seconds);
    }
    state.counters["rss_at_icon_MiB"] = rss;
    state.SetLabel(state.range(0) == 0 ? "Nolvea" : "bare Qt tray program");
}
BENCHMARK(BM_ColdStartToTrayIcon)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nolvea and the bare program in turn, ten pairs: each pair's ratio, and the medians.
void BM_TrayIconAgainstBareQt(benchmark::State& state) {
    test::X11Windows x;
    if (!x.get()) return state.SkipWithError("no display");
    TrayHost host(x);
    if (x.trayManager() == None) return state.SkipWithError("no tray host (install trayer)");
    prepareSettings();
    std::vector<double> ours, bare, ratios, ourRss, bareRss;
    for (auto _ : state) {
        QProcess a, b;
        const Arrival nolvea = startUntilTrayIcon(a, x);
        stop(a);
        const Arrival reference = startUntilTrayIcon(b, x, bareTrayProgram());
        stop(b);
        if (nolvea.seconds < 0 || reference.seconds < 0) {
            state.SkipWithError("an icon never reached the tray");
            break;
        }
        state.SetIterationTime(nolvea.seconds);
        ours.push_back(nolvea.seconds * 1000);
        bare.push_back(reference.seconds * 1000);
        ratios.push_back(nolvea.seconds / reference.seconds);
        ourRss.push_back(nolvea.rssMiB);
        bareRss.push_back(reference.rssMiB);
    }
    state.counters["nolvea_ms"] = median(ours);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(ratios);
    state.counters["nolvea_rss_MiB"] = median(ourRss);
    state.counters["bare_rss_MiB"] = median(bareRss);
}
BENCHMARK(BM_TrayIconAgainstBareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

struct ProcessSample {
    double cpuSeconds = 0; // user and system time of all its threads
    double rssMiB = 0;
};

ProcessSample sample(qint64 pid) {
    ProcessSample s;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name, which may hold spaces: utime and stime are 14 and 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            s.cpuSeconds =
                double(fields[11].toLongLong() + fields[12].toLongLong()) / ::sysconf(_SC_CLK_TCK);
    }
    s.rssMiB = residentMiB(pid);
    return s;
}

void BM_IdleMinute(benchmark::State& state) {
    test::X11Windows x;
    if (!x.get()) return state.SkipWithError("no display");
    TrayHost host(x);
    prepareSettings();
    const int seconds = qEnvironmentVariableIsSet("NOLVEA_BENCH_IDLE_SECONDS")
                            ? qEnvironmentVariableIntValue("NOLVEA_BENCH_IDLE_SECONDS")
                            : 60;
    for (auto _ : state) {
        QProcess nolvea;
        if (startUntilTrayIcon(nolvea, x).seconds < 0) {
            stop(nolvea);
            state.SkipWithError("the icon never reached the tray");
            break;
        }
        const qint64 pid = nolvea.processId();
        QThread::sleep(5); // the launch's own work settles
        const ProcessSample before = sample(pid);
        QThread::sleep(seconds);
        const ProcessSample after = sample(pid);
        stop(nolvea);
        state.SetIterationTime(seconds);
        state.counters["rss_MiB"] = after.rssMiB;
        state.counters["cpu_ms"] = (after.cpuSeconds - before.cpuSeconds) * 1000;
        state.counters["cpu_percent"] = 100 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    }
}
BENCHMARK(BM_IdleMinute)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runInTestEnvironment<QApplication>(argc, argv);
}

// Echo calls against the reference server-everything: our client beside the official
// TypeScript SDK client, both measured the same way and reported apart.
//   warm: one client and one server; 200 calls to warm both up, untimed, then rounds of
//         1,000 calls, each round timed.
//   cold: each round a fresh client and server: start, initialize and one call, timed; the
//         stop after it is not, and the next round begins once the server has ended.
// Beside the wall time, the client process's CPU time per round (the server's is not counted).
// The table at the end gives the median round of each, and ours / SDK.
#include "mcp/MCPClient.h"
#include "support/Async.h"

#include "mcp/MCPTestServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSocketNotifier>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace nolvea;

namespace {

// Warm-up calls are never timed. The round counts go both to `Iterations` and to the SDK script's
// arguments, so both clients run the same number of rounds; `kCalls` turns a warm round's time
// into time per call.
constexpr int kWarmupCalls = 200;
constexpr int kWarmRounds = 5;
constexpr int kCalls = 1000;
constexpr int kColdRounds = 10;

// One entry per timed round, wall time and client CPU time pushed in the same order.
struct Rounds {
    std::vector<double> ms;
    std::vector<double> cpuMs;
};
// Filled by the benchmarks and read by `main` once they have all run; each benchmark empties its
// own before its rounds.
Rounds g_oursWarm, g_sdkWarm, g_oursCold, g_sdkCold;

// Takes a copy so sorting leaves the caller's order alone. {5, 1, 3} gives 3; {4, 1, 3, 2} sorts
// to 1 2 3 4 and gives (2 + 3) / 2 = 2.5; an empty list gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// CPU time of every thread of this process; the server runs as a separate process and is not
// counted.
double processCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString server() {
    return test::referenceServer(QStringLiteral("everything"));
}

std::shared_ptr<MCPClient> newClient() {
    return MCPClient::create(QStringLiteral("everything"), QStringLiteral("node"), {server()});
}

JSONValue echoArguments(const QString& message) {
    return JSONValue::object({{QStringLiteral("message"), message}});
}

// Each call is awaited before the next starts, so a round is `calls` sequential round trips. The
// number in each message lets a stale or mixed-up reply fail the `endsWith` check, and the throw
// fails the whole awaited round.
QCoro::Task<> echoes(std::shared_ptr<MCPClient> client, int calls) {
    for (int i = 0; i < calls; ++i) {
        const QString message = QStringLiteral("mensagem %1").arg(i);
        const QString text =
            co_await client->callTool(QStringLiteral("echo"), echoArguments(message));
        if (!text.endsWith(message)) throw std::runtime_error("wrong echo");
    }
}

// Start launches and initializes the server; one echo then shows it answers.
QCoro::Task<> coldRound(std::shared_ptr<MCPClient> client) {
    co_await client->start();
    co_await echoes(client, 1);
}

// Stops the client and waits, in the event loop, until its server has ended.
void stopAndWait(MCPClient& client) {
    // The pidfd is taken before `stop()` while the pid still names the server; if there is no pid
    // or the pidfd cannot be opened, this returns at once without waiting.
    const qint64 pid = client.processId();
    const int fd = pid > 0 ? int(::syscall(SYS_pidfd_open, pid_t(pid), 0)) : -1;
    client.stop();
    if (fd < 0) return;
    // A pidfd turns readable when its process exits, so the loop runs until then.
    QSocketNotifier ended(fd, QSocketNotifier::Read);
    QEventLoop loop;
    QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
    ::close(fd);
}

// Medians in ms become µs per call: a warm median of 250 ms over 1,000 calls gives 250 µs, a cold
// one of 120 ms over 1 call gives 120,000 µs.
void report(benchmark::State& state, const Rounds& rounds, int calls) {
    state.counters["us_per_call"] = median(rounds.ms) * 1000 / calls;
    state.counters["cpu_us_per_call"] = median(rounds.cpuMs) * 1000 / calls;
}

void BM_WarmNolveaClient(benchmark::State& state) {
    // Start and warm-up stay outside the loop, so no round includes them.
    auto client = newClient();
    test::await(client->start());
    test::await(echoes(client, kWarmupCalls));
    g_oursWarm = {};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = processCpuMs();
        test::await(echoes(client, kCalls));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        g_oursWarm.cpuMs.push_back(processCpuMs() - cpu);
        g_oursWarm.ms.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    report(state, g_oursWarm, kCalls);
    // Stopping comes after the figures are reported and is never timed.
    stopAndWait(*client);
}

void BM_ColdNolveaClient(benchmark::State& state) {
    g_oursCold = {};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = processCpuMs();
        // The client is made inside the timed span, so launching the server is part of each cold
        // round.
        auto client = newClient();
        test::await(coldRound(client));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        g_oursCold.cpuMs.push_back(processCpuMs() - cpu);
        g_oursCold.ms.push_back(ms);
        state.SetIterationTime(ms / 1000);
        // Untimed; the next round begins only after this server has exited, so two servers never
        // overlap.
        stopAndWait(*client);
    }
    report(state, g_oursCold, 1);
}

// Runs the SDK client once for all rounds; the state's iterations replay its figures.
void runSDK(benchmark::State& state, Rounds& into, const QStringList& mode, int calls) {
    QProcess node;
    // The script gets its own path, the SDK folder, the server, then the mode's arguments.
    node.start(QStringLiteral("node"),
               QStringList{QStringLiteral(NOLVEA_SOURCE_DIR "/bench/mcp_sdk_client.mjs"),
                           QStringLiteral(NOLVEA_SOURCE_DIR "/third_party/node/node_modules/"
                                                            "@modelcontextprotocol/sdk"),
                           server()} +
                   mode);
    into = {};
    // Allows up to ten minutes; a timeout or non-zero exit skips the benchmark with the script's
    // stderr and leaves `into` empty.
    if (!node.waitForFinished(600000) || node.exitCode() != 0) {
        state.SkipWithError(("SDK client failed: " + node.readAllStandardError()).constData());
        return;
    }
    const QByteArray out = node.readAllStandardOutput().trimmed();
    // Only the last line of stdout is parsed as JSON, so the script may print other lines before
    // it.
    const auto reply = JSONValue::parse(out.mid(out.lastIndexOf('\n') + 1));
    const auto numbers = [&](const QString& key, std::vector<double>& to) {
        // A failed parse or missing key leaves the list empty; a non-number counts as 0.
        if (const JSONValue* list = reply ? reply->member(key) : nullptr)
            for (const JSONValue& v : list->asArray())
                to.push_back(v.asNumber().value_or(0));
    };
    numbers(QStringLiteral("ms"), into.ms);
    numbers(QStringLiteral("cpuMs"), into.cpuMs);
    // Iterations replay the recorded rounds in order; any past the last recorded one get 0.
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(i < into.ms.size() ? into.ms[i++] / 1000 : 0);
    report(state, into, calls);
}

void BM_WarmTypeScriptSDKClient(benchmark::State& state) {
    runSDK(state, g_sdkWarm,
           {QStringLiteral("warm"), QString::number(kWarmupCalls), QString::number(kWarmRounds),
            QString::number(kCalls)},
           kCalls);
}

void BM_ColdTypeScriptSDKClient(benchmark::State& state) {
    runSDK(state, g_sdkCold, {QStringLiteral("cold"), QString::number(kColdRounds)}, 1);
}

void printRow(const char* what, double ours, double sdk) {
    // Below 1 means ours took less than the SDK; with an SDK median of 0 the ratio shows 0.
    std::printf("%-34s %10.1f %10.1f %8.2f\n", what, ours, sdk, sdk > 0 ? ours / sdk : 0.0);
}

} // namespace

BENCHMARK(BM_WarmNolveaClient)
    ->Iterations(kWarmRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmTypeScriptSDKClient)
    ->Iterations(kWarmRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdNolveaClient)
    ->Iterations(kColdRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdTypeScriptSDKClient)
    ->Iterations(kColdRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Made before any benchmark runs, since the awaited tasks and `stopAndWait` run Qt event
    // loops.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A run that filtered out or failed any of the four benchmarks prints no table.
    if (g_oursWarm.ms.empty() || g_sdkWarm.ms.empty() || g_oursCold.ms.empty() ||
        g_sdkCold.ms.empty())
        return 0;
    std::printf("\nEcho calls, median round %27s %10s %8s\n", "ours", "SDK", "ours/SDK");
    printRow("warm: µs a call", median(g_oursWarm.ms) * 1000 / kCalls,
             median(g_sdkWarm.ms) * 1000 / kCalls);
    printRow("warm: client CPU µs a call", median(g_oursWarm.cpuMs) * 1000 / kCalls,
             median(g_sdkWarm.cpuMs) * 1000 / kCalls);
    printRow("cold: ms start + initialize + call", median(g_oursCold.ms), median(g_sdkCold.ms));
    printRow("cold: client CPU ms", median(g_oursCold.cpuMs), median(g_sdkCold.cpuMs));
    return 0;
}

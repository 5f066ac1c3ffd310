// find_contact over an address book of 100,000 contacts that all bear the name asked for, in
// the session's Evolution Data Server (run it under scripts/test-session): how far the
// process's resident memory rises while the tool answers (the kernel's high-water mark), and
// how much of it stays afterwards. The contacts are written once, by another program.
#include "BenchMain.h"
#include "agent/tools/ContactTools.h"
#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/Async.h"
#include "support/PeakMemory.h"
#include "support/PythonHelper.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace nolvea;

namespace {

constexpr int kContacts = 100000;
constexpr int kBatch = 10000;

void fill() {
    static const bool filled = [] {
        test::PythonHelper store(QStringLiteral("eds_store.py"));
        const QString book =
            store.request({{"op", "defaults"}}).toObject().value("address-book").toString();
        for (int done = 0; done < kContacts; done += kBatch)
            store.request({{"op", "add-contacts"},
                           {"source", book},
                           {"count", kBatch},
                           {"given", QStringLiteral("Ana%1-").arg(done)},
                           {"family", "Silva"},
                           {"note", 2000}});
        return true;
    }();
    (void)filled;
}

void BM_FindContactAmongManyNamesakes(benchmark::State& state) {
    qputenv("GSETTINGS_BACKEND", "memory");
    LinuxPersonalData::install();
    fill();
    const JSONValue name = JSONValue::object({{"name", "Silva"}});
    // Once before, so the store's connection and the libraries are counted out.
    test::await(ContactTools::findContact().run(name));
    const qint64 before = test::PeakMemory::resident();
    qint64 peak = 0;
    QString answer;
    for (auto _ : state) {
        const test::PeakMemory memory;
        answer = test::await(ContactTools::findContact().run(name));
        peak = std::max(peak, memory.grown());
    }
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["kept_MiB"] = double(test::PeakMemory::resident() - before) / (1 << 20);
    state.SetLabel(answer.section(u'\n', -1).toStdString());
    Platform::reset();
}
BENCHMARK(BM_FindContactAmongManyNamesakes)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runInTestEnvironment<QCoreApplication>(argc, argv);
}

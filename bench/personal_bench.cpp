// The person's data in bulk, in the session's Evolution Data Server (run it under
// scripts/test-session): find_contact over an address book of 100,000 contacts that all bear the
// name asked for, and list_calendar_events over a week that holds 50,000 events. For each, how
// far the process's resident memory rises while the tool answers (the kernel's high-water
// mark), and how much of it stays afterwards. The data is written once, by another program.
#include "BenchMain.h"
#include "agent/tools/CalendarTools.h"
#include "agent/tools/ContactTools.h"
#include "platform/Platform.h"
#include "platform/linux/personal/LinuxPersonalData.h"
#include "support/Async.h"
#include "support/PeakMemory.h"
#include "support/PythonHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QUuid>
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

constexpr int kEvents = 50000;
const QDateTime kWeek(QDate(2028, 5, 1), QTime(0, 0), Qt::UTC);

void fillWeek() {
    static const bool filled = [] {
        test::PythonHelper store(QStringLiteral("eds_store.py"));
        const QString calendar =
            store.request({{"op", "add-source"}, {"kind", "calendar"}, {"name", "Semana cheia"}})
                .toString();
        const auto stamp = [](const QDateTime& at) {
            return at.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        };
        const qint64 every = 7 * 24 * 3600 / kEvents;
        for (int done = 0; done < kEvents; done += kBatch) {
            QString ics;
            for (int i = done; i < done + kBatch; ++i) {
                const QDateTime at = kWeek.addSecs(every * i);
                ics += QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:Compromisso %2\nLOCATION:Sala "
                                      "%3\nDTSTART:%4\nDTEND:%5\nEND:VEVENT\n")
                           .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))
                           .arg(i)
                           .arg(i % 40)
                           .arg(stamp(at), stamp(at.addSecs(600)));
            }
            store.request(
                {{"op", "add-items"}, {"source", calendar}, {"kind", "calendar"}, {"ics", ics}});
        }
        return true;
    }();
    (void)filled;
}

void BM_ListAFullWeek(benchmark::State& state) {
    qputenv("GSETTINGS_BACKEND", "memory");
    LinuxPersonalData::install();
    fillWeek();
    const JSONValue week = JSONValue::object(
        {{"start", kWeek.toString(Qt::ISODate)}, {"end", kWeek.addDays(7).toString(Qt::ISODate)}});
    // An empty hour first, so the store's connection and the libraries are counted out.
    const JSONValue quiet =
        JSONValue::object({{"start", kWeek.addDays(-1).toString(Qt::ISODate)},
                           {"end", kWeek.addDays(-1).addSecs(3600).toString(Qt::ISODate)}});
    test::await(CalendarTools::listEvents().run(quiet));
    const qint64 before = test::PeakMemory::resident();
    qint64 peak = 0;
    QString answer;
    for (auto _ : state) {
        const test::PeakMemory memory;
        answer = test::await(CalendarTools::listEvents().run(week));
        peak = std::max(peak, memory.grown());
    }
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["kept_MiB"] = double(test::PeakMemory::resident() - before) / (1 << 20);
    state.SetLabel(answer.section(u'\n', -1).toStdString());
    Platform::reset();
}
BENCHMARK(BM_ListAFullWeek)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runInTestEnvironment<QCoreApplication>(argc, argv);
}

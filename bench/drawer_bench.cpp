// Opening the history drawer: processor time from the open to its first frame, the card in
// place (reduced motion), with 10 entries in the history and with 300 (the store's cap). The
// drawer is made beforehand, as at launch, and closed and put out of sight between openings;
// `BM_DrawerFirstOpen` times only the first opening of a drawer just made. The "rows" counter is
// how many rows the open made before that frame.
#include "BenchMain.h"
#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "support/Clock.h"
#include "support/fakes/ManualClock.h"
#include "ui/drawer/DrawerRow.h"
#include "ui/drawer/HistoryDrawerModel.h"
#include "ui/drawer/HistoryDrawerView.h"
#include "ui/kit/motion/FrameClock.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace nolvea;

namespace {

// `count` entries, newest first, three an hour; every seventh fills two lines of its row.
void fill(HistoryStore& history, int count, const QDateTime& now) {
    for (int i = count - 1; i >= 0; --i) {
        const QString said =
            i % 7 == 0 ? QStringLiteral("manda um e-mail pra Maria dizendo que eu chego atrasado "
                                        "hoje porque o trem parou na estação (%1)")
                             .arg(i)
                       : QStringLiteral("nota ditada número %1").arg(i);
        HistoryEntry e = HistoryEntry::make(i % 3 == 0 ? HistoryEntry::Kind::agent
                                                       : HistoryEntry::Kind::dictation,
                                            QStringLiteral("Kate"), said, said);
        e.date = now.addSecs(-1200 * i);
        history.add(e);
    }
}

// The open to its first frame; returns how many rows it made before that frame.
qsizetype openToFirstFrame(HistoryDrawerModel& model, HistoryDrawerView& view, QImage& frame) {
    model.setOpen(true);
    // What the event loop does before it draws: the rows' heights reach the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    frame.fill(Qt::transparent);
    view.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
    return view.findChildren<DrawerRow*>().size();
}

// Closed and put out of sight, as between two openings.
void close(HistoryDrawerModel& model) {
    QCoreApplication::processEvents(); // what comes after the first frame
    model.setOpen(false);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The drawer as at launch: made, laid out and closed. As tall as the drawer on a 1080-point
// screen under a panel.
std::unique_ptr<HistoryDrawerView> makeDrawer(HistoryDrawerModel& model, HistoryStore& history) {
    auto view = std::make_unique<HistoryDrawerView>(model, history, AppSettings::shared(), [] {});
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(400, 1040);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

// Times the openings of one drawer, or with `freshDrawer` each one of a drawer made for it.
void run(benchmark::State& state, bool freshDrawer) {
    ManualClock clock;
    Clock::install(&clock);
    FrameClock::shared().setReduceMotion(true);
    {
        QTemporaryDir dir;
        HistoryStore history(dir.path() + QStringLiteral("/history.json"));
        fill(history, int(state.range(0)), clock.now());
        HistoryDrawerModel model;
        std::unique_ptr<HistoryDrawerView> view = makeDrawer(model, history);
        QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
        qsizetype rows = 0;
        for (auto _ : state) {
            if (freshDrawer) {
                state.PauseTiming();
                view.reset();
                view = makeDrawer(model, history);
                state.ResumeTiming();
            }
            rows = openToFirstFrame(model, *view, frame);
            state.PauseTiming();
            close(model);
            state.ResumeTiming();
        }
        state.counters["rows"] = double(rows);
        view.reset();
        history.flush();
    }
    FrameClock::shared().setReduceMotion(false);
    Clock::install(nullptr);
}

// The drawer opened again and again.
void BM_DrawerFirstFrame(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_DrawerFirstFrame)
    ->Arg(10)
    ->Arg(300)
    ->ArgNames({"entries"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Its first opening after launch, before it has shown any row.
void BM_DrawerFirstOpen(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_DrawerFirstOpen)
    ->Arg(10)
    ->Arg(300)
    ->ArgNames({"entries"})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return nolvea::bench::runInTestEnvironment<QApplication>(argc, argv);
}

// Opening the history drawer: processor time from the open to its first frame, the card in
// place (reduced motion), with 10 entries in the history and with 300 (the store's cap). The
// drawer is made beforehand, as at launch, and closed and put out of sight between openings.
// The "rows" counter is how many rows the open made before that frame.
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

void BM_DrawerFirstFrame(benchmark::State& state) {
    ManualClock clock;
    Clock::install(&clock);
    FrameClock::shared().setReduceMotion(true);
    {
        QTemporaryDir dir;
        HistoryStore history(dir.path() + QStringLiteral("/history.json"));
        fill(history, int(state.range(0)), clock.now());
        HistoryDrawerModel model;
        // As tall as the drawer on a 1080-point screen under a panel.
        HistoryDrawerView view(model, history, AppSettings::shared(), [] {});
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(400, 1040);
        view.show();
        QCoreApplication::processEvents();
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        qsizetype rows = 0;
        for (auto _ : state) {
            model.setOpen(true);
            // What the event loop does before it draws: the rows' heights reach the list.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            frame.fill(Qt::transparent);
            view.render(&frame);
            benchmark::DoNotOptimize(frame.constBits());
            state.PauseTiming();
            rows = view.findChildren<DrawerRow*>().size();
            QCoreApplication::processEvents(); // what comes after the first frame
            model.setOpen(false);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
        state.counters["rows"] = double(rows);
        history.flush();
    }
    FrameClock::shared().setReduceMotion(false);
    Clock::install(nullptr);
}
BENCHMARK(BM_DrawerFirstFrame)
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

/*
 * Turns an action's details into timed lines and answers the card's timing questions: each line's
 * rise at a moment, the entrance length, and whether keys count yet.
 */
#include "ui/shared/ConfirmCardRules.h"

#include "ui/kit/motion/SpringValue.h"
#include "ui/kit/tokens/Theme.h"

#include <algorithm>

namespace nolvea {

QList<ConfirmDetailLine> ConfirmCardRules::detailLines(const QStringList& details) {
    QList<ConfirmDetailLine> lines;
    for (const QString& d : details) {
        if (d.isEmpty()) continue;
        const int n = int(lines.size());
        // n counts only kept lines, so empty details leave no gap: {a, "", b} gives a as primary
        // with 4 lines at 60 ms, and b with 2 lines at 120 ms.
        lines.append({d, n == 0, n == 0 ? 4 : 2, (n + 1) * 60});
    }
    return lines;
}

QList<ConfirmDetailLine> ConfirmCardRules::plainDetailLines(const QStringList& details) {
    QList<ConfirmDetailLine> lines;
    for (const QString& d : details)
        if (!d.isEmpty()) lines.append({d, false, 2, 0});
    return lines;
}

double ConfirmCardRules::detailProgress(const ConfirmDetailLine& line, double elapsed) {
    // A fresh spring is advanced over the whole time since the delay, so the result depends only
    // on elapsed.
    const double run = elapsed - line.delayMs / 1000.0;
    if (run <= 0) return 0;
    SpringValue spring(0, Theme::snappy());
    spring.retarget(1);
    spring.advance(run);
    return spring.value();
}

double ConfirmCardRules::entranceDuration(const QList<ConfirmDetailLine>& lines) {
    // The quick spring is at rest well within a second.
    constexpr double kSettle = 1.0;
    double last = 0;
    for (const ConfirmDetailLine& l : lines)
        last = std::max(last, l.delayMs / 1000.0);
    return last + kSettle;
}

bool ConfirmCardRules::acceptsKeys(Clock::Duration shown, Clock::Duration now) {
    return now - shown >= kKeyGuard;
}

} // namespace nolvea

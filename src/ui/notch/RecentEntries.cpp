/*
 * Turns history entries into what the recent list shows. It picks either the leading rows or a
 * single expanded entry, and builds each row's title and subtitle, whether an entry's detail
 * scrolls, and Portuguese relative times.
 */
#include "ui/notch/RecentEntries.h"

#include "support/Graphemes.h"
#include "ui/shared/HistoryList.h"

#include <cmath>

namespace nolvea {

RecentEntries::Slot RecentEntries::slot(const std::optional<QUuid>& expanded,
                                        const QList<HistoryEntry>& entries) {
    // An expanded id that matches an entry gives that entry alone and no rows. An unknown or
    // absent id falls back to the first kRows entries, or fewer if the list is shorter.
    if (expanded)
        for (const HistoryEntry& e : entries)
            if (e.id == *expanded) return {e, {}};
    return {std::nullopt, entries.mid(0, kRows)};
}

QString RecentEntries::title(const HistoryEntry& entry) {
    return HistoryList::preview(entry);
}

QString RecentEntries::subtitle(const HistoryEntry& entry, const QDateTime& now) {
    QString out = HistoryList::kindLine(entry);
    if (!entry.appName.isEmpty()) out += QStringLiteral(" · ") + entry.appName;
    return out + QStringLiteral(" · ") + relativeDate(entry.date, now, true);
}

bool RecentEntries::detailScrolls(const HistoryEntry& entry) {
    // Grapheme counts of the transcript and output are added together and compared with
    // kDetailScrollFrom.
    return Graphemes::count(entry.transcript) + Graphemes::count(entry.output) >= kDetailScrollFrom;
}

QString RecentEntries::relativeDate(const QDateTime& date, const QDateTime& now, bool named) {
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = std::llabs(seconds);
    struct Unit {
        qint64 seconds;
        const char* one;
        const char* many;
    };
    static const Unit units[] = {{365 * 86400, "ano", "anos"},     {30 * 86400, "mês", "meses"},
                                 {7 * 86400, "semana", "semanas"}, {86400, "dia", "dias"},
                                 {3600, "hora", "horas"},          {60, "minuto", "minutos"},
                                 {1, "segundo", "segundos"}};
    if (named) {
        if (span < 1) return QStringLiteral("agora");
        // This is the local calendar-day difference from now to date: −1 means yesterday and 1
        // means tomorrow.
        const qint64 days = now.toLocalTime().date().daysTo(date.toLocalTime().date());
        // Yesterday and tomorrow apply when the times are a day or more apart or fall on different
        // calendar days. For example, 23:50 seen at 00:10 is 20 minutes apart but still gives
        // "ontem".
        if (span >= 86400 || days != 0) {
            if (days == -1) return QStringLiteral("ontem");
            if (days == 1) return QStringLiteral("amanhã");
        }
    }
    for (const Unit& u : units) {
        // The loop picks the largest unit that fits in the span, and seconds always matches, so
        // the loop always returns. For example, 7,200 seconds in the past gives "há 2 horas", and
        // 40 days gives "há 1 mês".
        if (span < u.seconds && u.seconds != 1) continue;
        const qint64 n = span / u.seconds;
        const QString amount =
            QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? u.one : u.many));
        return past ? QStringLiteral("há ") + amount : QStringLiteral("em ") + amount;
    }
    return {};
}

} // namespace nolvea

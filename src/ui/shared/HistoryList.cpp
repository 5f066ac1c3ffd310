/*
 * Turns history entries into what the drawer shows: a case-insensitive search, runs grouped by
 * local day under Portuguese titles, and each row's label, meta line and preview. Every member is
 * static and stateless. Callers pass the time zone, locale and current time, so the same inputs
 * always give the same results. Kind-specific texts come from the HistoryKinds table, and long
 * texts are cut at grapheme boundaries before anything lays them out.
 */
#include "ui/shared/HistoryList.h"

#include "input/HotkeyKeys.h"
#include "ui/shared/HistoryKinds.h"

#include <QTextBoundaryFinder>

namespace nolvea {

namespace {

// Strips only spaces and tabs from both ends, unlike QString::trimmed, which also removes
// newlines. A query of a space, then "foo", then a tab searches for "foo".
QString trimmedBlanks(const QString& text) {
    qsizetype b = 0, e = text.size();
    auto blank = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'\t'; };
    while (b < e && blank(b))
        ++b;
    while (e > b && blank(e - 1))
        --e;
    return text.mid(b, e - b);
}

} // namespace

QList<HistoryEntry> HistoryList::filtered(const QList<HistoryEntry>& entries,
                                          const QString& query) {
    const QString q = trimmedBlanks(query);
    // A query of blanks only returns the input list unchanged, order included.
    if (q.isEmpty()) return entries;
    QList<HistoryEntry> out;
    // A match in any one of the three fields is enough, and the entries keep their order.
    for (const HistoryEntry& e : entries)
        if (e.output.contains(q, Qt::CaseInsensitive) ||
            e.transcript.contains(q, Qt::CaseInsensitive) ||
            e.appName.contains(q, Qt::CaseInsensitive))
            out.append(e);
    return out;
}

QString HistoryList::dayTitle(const QDate& day, const QDate& today, const QLocale& locale) {
    if (day == today) return QStringLiteral("Hoje");
    // addDays(-1) crosses month and year ends, so the last day of a month still reads "Ontem" on
    // the first day of the next.
    if (day == today.addDays(-1)) return QStringLiteral("Ontem");
    // The year is written only when it differs from today's. The locale spells out the weekday and
    // month names.
    const QString format = day.year() == today.year()
                               ? QStringLiteral("dddd, d 'de' MMMM")
                               : QStringLiteral("dddd, d 'de' MMMM 'de' yyyy");
    return locale.toString(day, format);
}

QList<HistoryList::Group> HistoryList::groups(const QList<HistoryEntry>& entries,
                                              const QDateTime& now, const QTimeZone& zone,
                                              const QLocale& locale) {
    // Both today and each entry's day are read in the given zone, so an instant near midnight
    // lands on its local day rather than its UTC day.
    const QDate today = now.toTimeZone(zone).date();
    QList<Group> out;
    for (const HistoryEntry& e : entries) {
        const QDate day = e.date.toTimeZone(zone).date();
        // Only the last group is compared, so grouping takes one pass and depends on the input's
        // order. An unsorted list can yield one day in several groups.
        if (!out.isEmpty() && out.last().day == day) {
            out.last().entries.append(e);
            continue;
        }
        out.append({day, dayTitle(day, today, locale), {e}});
    }
    return out;
}

QLocale HistoryList::locale() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

QString HistoryList::kindLabel(HistoryEntry::Kind kind) {
    return HistoryKinds::of(kind).label;
}

QString HistoryList::kindLine(const HistoryEntry& e) {
    // Only a pasted entry shows its bare label; " · não colado" is appended whenever pasted is
    // false, whatever the kind.
    if (e.pasted) return kindLabel(e.kind);
    return kindLabel(e.kind) + QStringLiteral(" · não colado");
}

QString HistoryList::meta(const HistoryEntry& e, const QTimeZone& zone, const QLocale& locale) {
    QStringList parts{kindLine(e)};
    // An empty application name is left out, so no two separators end up side by side.
    if (!e.appName.isEmpty()) parts.append(e.appName);
    parts.append(locale.toString(e.date.toTimeZone(zone).time(), QLocale::ShortFormat));
    return parts.join(QStringLiteral(" · "));
}

QString HistoryList::clipped(const QString& text, qsizetype limit) {
    // A text at or under the limit comes back unchanged, without an ellipsis.
    if (text.size() <= limit) return text;
    // A few units past the cut tell whether it falls inside a character; the rest of a long
    // text is never looked at.
    const QString window = text.left(limit + 32);
    // Grapheme boundaries keep surrogate pairs and combining marks together: a cut falling between
    // an emoji's two code units moves back to just before the emoji.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(limit);
    qsizetype cut = limit;
    // QTextBoundaryFinder returns -1 when there is no earlier boundary, hence the clamp to 0,
    // which leaves only "…".
    if (!finder.isAtBoundary()) cut = std::max<qsizetype>(0, finder.toPreviousBoundary());
    // The ellipsis adds one unit past the cut: a 400-unit cut returns 401 units.
    return window.left(cut) + u'…';
}

QString HistoryList::preview(const HistoryEntry& e) {
    return clipped(HistoryKinds::of(e.kind).previewsOutput ? e.output : e.transcript,
                   kPreviewLength);
}

bool HistoryList::showsRequest(const HistoryEntry& e) {
    // The request is shown only when it is not blank and, with whitespace trimmed, differs from
    // the output. A dictation written exactly as it was said shows only its answer.
    const QString said = e.transcript.trimmed();
    return !said.isEmpty() && said != e.output.trimmed();
}

QString HistoryList::counts(int entries, int words) {
    // arg(int) uses no thousands separator, so 1234 words reads "1234".
    return QStringLiteral("%1 registros · %2 palavras ditadas").arg(entries).arg(words);
}

HistoryList::EmptyState HistoryList::emptyState(const QString& query, HotkeyChoice key) {
    // A non-empty query, as typed and untrimmed, picks the search state. Otherwise the hint names
    // the chosen hotkey.
    if (!query.isEmpty())
        return {QStringLiteral("magnifyingglass"), QStringLiteral("Nenhum resultado"),
                QStringLiteral("Tente outra busca.")};
    return {QStringLiteral("waveform.badge.mic"), QStringLiteral("Nada por aqui ainda"),
            QStringLiteral("Segure ") + HotkeyKeys::full(key) +
                QStringLiteral(" e fale em qualquer app.")};
}

} // namespace nolvea

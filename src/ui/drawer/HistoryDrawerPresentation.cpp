/*
 * Makes the drawer's presentation in two steps. The first gathers its inputs from the model, the
 * store, the settings and the shared clock. The second is a function of those inputs alone that
 * gives the counts, the clear-all button's state, the dated groups of rows and the empty state.
 * `row` finds one entry's row among those listed.
 */
#include "ui/drawer/HistoryDrawerPresentation.h"

#include "core/AppSettings.h"
#include "core/HistoryStore.h"
#include "support/Clock.h"
#include "ui/drawer/HistoryDrawerModel.h"

namespace nolvea {

HistoryDrawerInputs HistoryDrawerInputs::of(const HistoryDrawerModel& model,
                                            const HistoryStore& history,
                                            const AppSettings& settings, bool confirmingClear) {
    HistoryDrawerInputs in;
    in.isOpen = model.isOpen();
    in.entries = history.entries();
    in.totalWords = history.totalWords();
    in.query = model.query();
    in.expandedID = model.expandedID();
    in.hotkey = settings.hotkey();
    in.confirmingClear = confirmingClear;
    // Read once, so every row in one presentation is dated against the same instant.
    in.now = Clock::shared().now();
    in.zone = QTimeZone::systemTimeZone();
    return in;
}

HistoryDrawerPresentation HistoryDrawerPresentation::of(const HistoryDrawerInputs& in) {
    HistoryDrawerPresentation p;
    p.showsCard = in.isOpen;
    // Counts come from every stored entry, not from the filtered ones.
    p.counts = HistoryList::counts(int(in.entries.size()), in.totalWords);

    p.clear.shown = !in.entries.isEmpty();
    // Two states: normally a trash symbol named "Limpar histórico"; after the first press, no
    // symbol and the question "Apagar tudo?" in the failure ink.
    p.clear.symbol = in.confirmingClear ? QString() : QStringLiteral("trash");
    p.clear.title = in.confirmingClear ? QStringLiteral("Apagar tudo?") : QString();
    p.clear.warns = in.confirmingClear;
    p.clear.accessibleName =
        in.confirmingClear ? QStringLiteral("Apagar tudo?") : QStringLiteral("Limpar histórico");

    // The query as typed: blanks alone still show the button that clears them.
    p.query = in.query;
    p.showsSearchClear = !in.query.isEmpty();

    const QLocale locale = HistoryList::locale();
    // Entries are filtered by the query first, then split into day groups.
    for (const HistoryList::Group& g : HistoryList::groups(
             HistoryList::filtered(in.entries, in.query), in.now, in.zone, locale)) {
        Group group{g.title, {}};
        for (const HistoryEntry& e : g.entries) {
            const QString preview = HistoryList::preview(e);
            const QString meta = HistoryList::meta(e, in.zone, locale);
            group.rows.append({.entry = e,
                               .preview = preview,
                               .meta = meta,
                               .spoken = preview.simplified() + QStringLiteral(" — ") + meta,
                               .expanded = in.expandedID == e.id});
        }
        p.groups.append(std::move(group));
    }
    // True both when the store is empty and when the query leaves no entry.
    p.showsEmpty = p.groups.isEmpty();
    // Made whether or not it shows; it depends on the query and the hotkey.
    p.empty = HistoryList::emptyState(in.query, in.hotkey);
    return p;
}

const HistoryDrawerPresentation::Row* HistoryDrawerPresentation::row(const QUuid& id) const {
    // A linear scan; it gives null when the search leaves the row out.
    for (const Group& g : groups)
        for (const Row& r : g.rows)
            if (r.entry.id == id) return &r;
    return nullptr;
}

} // namespace nolvea

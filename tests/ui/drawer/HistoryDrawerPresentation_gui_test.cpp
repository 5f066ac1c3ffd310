// The drawer's card as a value: which rows under which days, or which empty state, the
// header's counts and clear-all, and the search's clear button, from the store and the
// drawer's state alone.
#include "ui/drawer/HistoryDrawerPresentation.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Kind = HistoryEntry::Kind;
using P = HistoryDrawerPresentation;

namespace {

// A Thursday afternoon; the entries are dated back from it. The rows are dated in the
// inputs' zone, three hours behind UTC, whatever this machine's is.
const QDateTime kNow(QDate(2026, 3, 12), QTime(15, 0), QTimeZone::utc());
const QTimeZone kZone("America/Sao_Paulo");

HistoryEntry entry(Kind kind, const char* app, const char* said, const char* output, int daysAgo) {
    HistoryEntry e = HistoryEntry::make(kind, QString::fromUtf8(app), QString::fromUtf8(said),
                                        QString::fromUtf8(output));
    e.date = kNow.addDays(-daysAgo).addSecs(-3600);
    return e;
}

// Newest first, as the store keeps them: today, yesterday, and the Monday before.
const QList<HistoryEntry> kStore{
    entry(Kind::agent, "", "que horas são em Lisboa", "São 14h em Lisboa.", 0),
    entry(Kind::edit, "Kate", "mais formal", "Prezada equipe,", 0),
    entry(Kind::dictation, "Firefox", "bom dia equipe", "Bom dia, equipe!", 1),
    entry(Kind::dictation, "Kate", "", "Relatório enviado", 3),
};

HistoryDrawerInputs inputs(QList<HistoryEntry> entries, const char* query = "") {
    HistoryDrawerInputs in;
    in.isOpen = true;
    in.totalWords = entries.isEmpty() ? 0 : 12; // the store's own count, taken as it says
    in.entries = std::move(entries);
    in.query = QString::fromUtf8(query);
    in.hotkey = HotkeyChoice::rightCommand;
    in.now = kNow;
    in.zone = kZone;
    return in;
}

// The list as it reads: each day's title, then its rows' previews.
QStringList outline(const P& p) {
    QStringList out;
    for (const P::Group& g : p.groups) {
        out << g.title + u':';
        for (const P::Row& r : g.rows)
            out << r.preview;
    }
    return out;
}

} // namespace

TEST(HistoryDrawerPresentation, ListsTheSearchedDaysOrTheEmptyStateInTheirPlace) {
    const HistoryList::EmptyState nothingYet{"waveform.badge.mic", "Nada por aqui ainda",
                                             "Segure Super direito e fale em qualquer app."};
    const HistoryList::EmptyState noMatch{"magnifyingglass", "Nenhum resultado",
                                          "Tente outra busca."};
    const struct {
        const char* what;
        HistoryDrawerInputs in;
        QStringList outline;
        std::optional<HistoryList::EmptyState> empty; // shown instead of the list
        bool searchClear;
    } cases[] = {
        {"the whole store by day; folded rows preview what was typed or asked",
         inputs(kStore),
         {"Hoje:", "que horas são em Lisboa", "mais formal", "Ontem:", "Bom dia, equipe!",
          "segunda-feira, 9 de março:", "Relatório enviado"},
         {},
         false},
        {"a search keeps the store's order and drops emptied days",
         inputs(kStore, "EQUIPE"),
         {"Hoje:", "mais formal", "Ontem:", "Bom dia, equipe!"},
         {},
         true},
        {"a match in the application's name alone keeps the entry",
         inputs(kStore, "firefox"),
         {"Ontem:", "Bom dia, equipe!"},
         {},
         true},
        {"blanks alone search nothing, yet can be cleared",
         inputs(kStore, "  \t "),
         outline(P::of(inputs(kStore))),
         {},
         true},
        {"no match", inputs(kStore, "zzz"), {}, noMatch, true},
        {"an empty store names the key to hold", inputs({}), {}, nothingYet, false},
        {"an empty store searched by blanks says no match", inputs({}, " "), {}, noMatch, true},
    };
    for (const auto& c : cases) {
        const P p = P::of(c.in);
        EXPECT_EQ(outline(p), c.outline) << c.what;
        EXPECT_EQ(p.showsEmpty, c.empty.has_value()) << c.what;
        if (c.empty) EXPECT_EQ(p.empty, *c.empty) << c.what;
        EXPECT_EQ(p.showsSearchClear, c.searchClear) << c.what;
        // The counts are the whole store's, whatever the search leaves.
        EXPECT_EQ(p.counts, c.in.entries.isEmpty()
                                ? QStringLiteral("0 registros · 0 palavras ditadas")
                                : QStringLiteral("4 registros · 12 palavras ditadas"))
            << c.what;
        EXPECT_EQ(p.clear.shown, !c.in.entries.isEmpty()) << c.what << ": nothing to clear";
    }
}

TEST(HistoryDrawerPresentation, RowsSayTheirKindAppAndTimeAndOneIsExpanded) {
    HistoryDrawerInputs in = inputs(kStore);
    in.expandedID = kStore[2].id;
    const P p = P::of(in);
    QStringList metas, spoken;
    QList<bool> expanded;
    for (const P::Group& g : p.groups)
        for (const P::Row& r : g.rows) {
            metas << r.meta;
            spoken << r.spoken;
            expanded << r.expanded;
        }
    EXPECT_EQ(metas, (QStringList{"Agente · 11:00", "Edição · Kate · 11:00",
                                  "Ditado · Firefox · 11:00", "Ditado · Kate · 11:00"}));
    // A screen reader hears what the row shows, its kind, application and time too: rows of
    // one kind and text are told apart.
    EXPECT_EQ(spoken, (QStringList{"que horas são em Lisboa — Agente · 11:00",
                                   "mais formal — Edição · Kate · 11:00",
                                   "Bom dia, equipe! — Ditado · Firefox · 11:00",
                                   "Relatório enviado — Ditado · Kate · 11:00"}));
    EXPECT_EQ(expanded, (QList<bool>{false, false, true, false}));
    ASSERT_NE(p.row(kStore[2].id), nullptr);
    EXPECT_TRUE(p.row(kStore[2].id)->expanded);

    // The expanded entry searched away is listed nowhere.
    in.query = QStringLiteral("Lisboa");
    EXPECT_EQ(P::of(in).row(kStore[2].id), nullptr);

    // A preview is cut to its length before anything lays it out.
    const QString huge = QStringLiteral("palavra ").repeated(1 << 14);
    in = inputs({entry(Kind::dictation, "Kate", "", "", 0)});
    in.entries[0].output = huge;
    const P big = P::of(in);
    EXPECT_EQ(big.groups[0].rows[0].preview.size(), HistoryList::kPreviewLength + 1);
}

TEST(HistoryDrawerPresentation, ClearAllAsksBeforeItClearsAndTheCardFollowsTheOpenFlag) {
    HistoryDrawerInputs in = inputs(kStore);
    const struct {
        bool confirming;
        P::ClearButton clear;
    } cases[] = {
        {false, {true, "trash", "", false, "Limpar histórico"}},
        {true, {true, "", "Apagar tudo?", true, "Apagar tudo?"}},
    };
    for (const auto& c : cases) {
        in.confirmingClear = c.confirming;
        EXPECT_EQ(P::of(in).clear, c.clear) << c.confirming;
    }
    EXPECT_TRUE(P::of(in).showsCard);
    in.isOpen = false;
    EXPECT_FALSE(P::of(in).showsCard);
}

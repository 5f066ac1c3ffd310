/*
 * Tests the pure helpers behind the history list and the drawer: search filtering, grouping
 * entries into runs of one local day, each kind's row, row texts and preview clipping, the empty
 * state, the drawer's left-edge hot zone, its springs and card pose, and the split of a counter's
 * text into rolling pieces. History cases build their entries through entry(), which reads a
 * wall-clock time in São Paulo and stores it in UTC, so every group title and time string depends
 * on the zone and locale handed back to the function under test. No widget is shown: each check
 * calls a static function with literal data.
 */
#include "ui/drawer/DrawerCountMotion.h"
#include "ui/drawer/DrawerEdge.h"
#include "ui/drawer/DrawerMotion.h"
#include "ui/shared/HistoryKinds.h"
#include "ui/shared/HistoryList.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nolvea;
using Kind = HistoryEntry::Kind;

namespace {

// Used both to build entries and to group and format them, so a local time written in a case reads
// back unchanged.
const QTimeZone kSaoPaulo("America/Sao_Paulo");
// Portuguese in Brazil gives the titles and weekday names the cases expect, such as "terça-feira,
// 1 de dezembro".
const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

// Kind defaults to dictation and every text to empty, so a grouping case needs only a date.
HistoryEntry entry(const char* local, Kind kind = Kind::dictation, const char* app = "",
                   const char* said = "", const char* output = "") {
    HistoryEntry e;
    // The ISO string has no offset, so it parses as a wall-clock time; setTimeZone then
    // reinterprets that same wall clock in São Paulo rather than converting it.
    e.date = QDateTime::fromString(QString::fromUtf8(local), Qt::ISODate);
    e.date.setTimeZone(kSaoPaulo);
    // Storing the instant in UTC means "2026-12-09T23:50:00" becomes 02:50 on the 10th, which is
    // what lets the grouping case prove it uses the local day.
    e.date = e.date.toUTC();
    e.kind = kind;
    e.appName = QString::fromUtf8(app);
    e.transcript = QString::fromUtf8(said);
    e.output = QString::fromUtf8(output);
    return e;
}

TEST(HistoryList, SearchLooksAtOutputTranscriptAndAppIgnoringCaseAndBlanks) {
    // Three entries differing in kind, app and both texts, so each query's kept indices show which
    // field matched.
    const QList<HistoryEntry> store{
        entry("2026-12-10T09:00:00", Kind::dictation, "Firefox", "bom dia", "Bom dia!"),
        entry("2026-12-10T08:00:00", Kind::agent, "Terminal", "que horas são", "São 8h."),
        entry("2026-12-09T08:00:00", Kind::edit, "", "traduza", "Translate"),
    };
    struct Case {
        const char* query;
        QList<int> kept;
    };
    // Expected indices are in store order. "BOM" matches "bom dia" without regard to case, "
    // horas " and " \t " are trimmed of spaces and tabs first, "terminal" hits an app name, "são"
    // hits entry 1 only, and a blank query keeps all three.
    const Case cases[] =
        {
            {"", {0, 1, 2}},    {" \t ", {0, 1, 2}}, {"BOM", {0}},
            {"  horas ", {1}},  {"terminal", {1}},   {"são", {1}},
            {"translate", {2}}, {"nada", {}},        {"\nbom", {}}, // line breaks are not trimmed
        };
    for (const Case& c : cases) {
        QList<int> kept;
        // indexOf maps each returned entry back to its position through HistoryEntry equality; the
        // three entries differ, so each index is unambiguous.
        for (const HistoryEntry& e : HistoryList::filtered(store, QString::fromUtf8(c.query)))
            kept.append(int(store.indexOf(e)));
        EXPECT_EQ(kept, c.kept) << c.query;
    }
}

TEST(HistoryList, GroupsAreRunsOfOneLocalDayAndOtherYearsShowTheYear) {
    // Now is 21:30 on 10 December in São Paulo, so the 10th titles as "Hoje" and the 9th as
    // "Ontem".
    const QDateTime now = entry("2026-12-10T21:30:00").date;
    struct Case {
        const char* name;
        QList<const char*> dates;
        QStringList titles;
        QList<int> sizes;
    };
    // Groups come back as consecutive runs in store order, and sizes counts each run: in the first
    // case the 23:50 and 00:10 entries of the 10th form one "Hoje" run of 2. Runs merge only when
    // adjacent, which is why 10, 9, 10 gives three.
    const Case cases[] = {
        {"today, yesterday and older",
         {"2026-12-10T23:50:00", "2026-12-10T00:10:00", "2026-12-09T23:59:00",
          "2026-12-01T10:00:00"},
         {"Hoje", "Ontem", "terça-feira, 1 de dezembro"},
         {2, 1, 1}},
        {"the local day, not the UTC one (23:50 here is tomorrow in UTC)",
         {"2026-12-09T23:50:00"},
         {"Ontem"},
         {1}},
        {"the clock set back: the same day twice stays two runs",
         {"2026-12-10T09:00:00", "2026-12-09T09:00:00", "2026-12-10T08:00:00"},
         {"Hoje", "Ontem", "Hoje"},
         {1, 1, 1}},
        {"the same day and month of another year is another group, with its year",
         {"2026-12-01T09:00:00", "2025-12-01T09:00:00"},
         {"terça-feira, 1 de dezembro", "segunda-feira, 1 de dezembro de 2025"},
         {1, 1}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<HistoryEntry> store;
        for (const char* d : c.dates)
            store.append(entry(d));
        // Zone and locale are passed in, so the result does not depend on the machine running the
        // test.
        const auto groups = HistoryList::groups(store, now, kSaoPaulo, kBrazil);
        QStringList titles;
        QList<int> sizes;
        for (const auto& g : groups) {
            titles.append(g.title);
            sizes.append(int(g.entries.size()));
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(sizes, c.sizes);
    }
    // Two runs of one title are still told apart by their whole date.
    const auto twoYears = HistoryList::groups(
        {entry("2026-06-01T09:00:00"), entry("2025-06-01T09:00:00")}, now, kSaoPaulo, kBrazil);
    // The size check guards the indexing; day holds the whole date, so 1 June of two years
    // compares unequal.
    ASSERT_EQ(twoYears.size(), 2);
    EXPECT_NE(twoYears[0].day, twoYears[1].day);
}

// Each kind finds its own row: a missing or misplaced row would give it another kind's words
// and badge.
TEST(HistoryList, EachKindHasItsRowInOrder) {
    // allCases enumerates every kind; the table must have exactly one row per kind, and of(kind)
    // must hand back the row tagged with that kind.
    const auto kinds = allCases<Kind>();
    ASSERT_EQ(HistoryKinds::all().size(), kinds.size());
    QSet<QString> labels, symbols;
    for (Kind kind : kinds) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const HistoryKindRow& row = HistoryKinds::of(kind);
        // A row found for one kind but tagged with another would fail here.
        EXPECT_EQ(*row.kind, kind);
        EXPECT_FALSE(row.traySymbol->isEmpty());
        labels << row.label;
        symbols << row.symbol;
    }
    // Sets collapse duplicates, so a size equal to the kind count means no two kinds share a label
    // or symbol; the empty-string checks then rule out one blank value.
    EXPECT_EQ(labels.size(), qsizetype(kinds.size()));
    EXPECT_EQ(symbols.size(), qsizetype(kinds.size()));
    EXPECT_FALSE(labels.contains(QString()));
    EXPECT_FALSE(symbols.contains(QString()));
}

TEST(HistoryList, RowTexts) {
    const HistoryEntry dictation =
        entry("2026-12-10T14:05:00", Kind::dictation, "Firefox", " bom dia ", "bom dia");
    const HistoryEntry agent =
        entry("2026-12-10T14:05:00", Kind::agent, "", "que horas são", "São **14h**.");
    const HistoryEntry edit = entry("2026-12-10T14:05:00", Kind::edit, "Kate", "  ", "Texto");
    // meta gives the kind label, the app and the local time in the zone passed; at 14:05 São Paulo
    // the entry reads "14:05".
    EXPECT_EQ(HistoryList::meta(dictation, kSaoPaulo, kBrazil),
              QStringLiteral("Ditado · Firefox · 14:05"));
    // With no app the app part is left out, with no empty separator in its place.
    EXPECT_EQ(HistoryList::meta(agent, kSaoPaulo, kBrazil), QStringLiteral("Agente · 14:05"));
    EXPECT_EQ(HistoryList::meta(edit, kSaoPaulo, kBrazil), QStringLiteral("Edição · Kate · 14:05"));
    HistoryEntry leftOnClipboard =
        entry("2026-12-10T14:05:00", Kind::dictation, "foot", "ls", "ls");
    // Not pasted puts "não colado" right after the kind label, before the app.
    leftOnClipboard.pasted = false;
    EXPECT_EQ(HistoryList::meta(leftOnClipboard, kSaoPaulo, kBrazil),
              QStringLiteral("Ditado · não colado · foot · 14:05"));
    // Dictation's preview here equals its output rather than its padded transcript; the agent's
    // and the edit's equal their transcripts, the edit's blank one untrimmed.
    EXPECT_EQ(HistoryList::preview(dictation), QStringLiteral("bom dia"));
    EXPECT_EQ(HistoryList::preview(agent), QStringLiteral("que horas são"));
    EXPECT_EQ(HistoryList::preview(edit), QStringLiteral("  "));
    // What was said shows only when it adds something.
    EXPECT_FALSE(HistoryList::showsRequest(dictation));
    EXPECT_TRUE(HistoryList::showsRequest(agent));
    EXPECT_FALSE(HistoryList::showsRequest(edit));
    // Counts are not inflected for one: 1 still reads "registros" and "palavras".
    EXPECT_EQ(HistoryList::counts(0, 0), QStringLiteral("0 registros · 0 palavras ditadas"));
    EXPECT_EQ(HistoryList::counts(1, 1), QStringLiteral("1 registros · 1 palavras ditadas"));
}

TEST(HistoryList, APreviewIsCutBeforeAnythingLaysItOutAndNeverInsideACharacter) {
    // n is kPreviewLength; a holds n - 1 units, so the next character decides the cut.
    const qsizetype n = HistoryList::kPreviewLength;
    const QString a(n - 1, u'a');
    struct Case {
        const char* name;
        QString text;
        QString cut;
    };
    // The emoji is a surrogate pair at units n - 1 and n, and e plus the combining accent is two
    // units, so keeping either would split a character and both are dropped. The precomposed é is
    // one unit ending at n and stays. Exactly n units pass unchanged, and n + 1 gives n units plus
    // "…".
    const Case cases[] = {
        {"short text as it is", QStringLiteral("bom dia"), QStringLiteral("bom dia")},
        {"exactly the length", QString(n, u'x'), QString(n, u'x')},
        {"one more is cut", QString(n + 1, u'x'), QString(n, u'x') + u'…'},
        {"an emoji across the cut stays whole or goes", a + QStringLiteral("😀 fim"), a + u'…'},
        {"an accent joined to its letter goes with it", a + QStringLiteral("e\u0301 fim"),
         a + u'…'},
        {"a character ending on the cut stays", a + QStringLiteral("é fim"),
         a + QStringLiteral("é…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryList::clipped(c.text, n), c.cut) << c.name;

    // An entry of megabytes gives a preview of the same few hundred characters.
    const QString huge = QStringLiteral("palavra ").repeated(1 << 18);
    // Dictation and agent previews read different fields, so output and transcript both hold the
    // huge text.
    for (Kind kind : {Kind::dictation, Kind::agent}) {
        HistoryEntry e = entry("2026-12-10T14:05:00", kind);
        e.output = e.transcript = huge;
        const QString preview = HistoryList::preview(e);
        // Still n characters plus "…", the first n matching the start of the text.
        EXPECT_EQ(preview.size(), n + 1);
        EXPECT_TRUE(huge.startsWith(preview.chopped(1)));
        EXPECT_TRUE(preview.endsWith(u'…'));
    }
}

TEST(HistoryList, EmptyStateSaysWhetherTheSearchOrTheHistoryIsEmpty) {
    using E = HistoryList::EmptyState;
    // An empty query describes an empty history, with a hint naming the hotkey; rightOption names
    // "Alt Gr".
    EXPECT_EQ(
        HistoryList::emptyState("", HotkeyChoice::fn),
        (E{"waveform.badge.mic", "Nada por aqui ainda", "Segure Menu ☰ e fale em qualquer app."}));
    EXPECT_EQ(HistoryList::emptyState("", HotkeyChoice::rightOption).hint,
              QStringLiteral("Segure Alt Gr e fale em qualquer app."));
    // Any non-empty query, even a single space, gives the no-results state: unlike filtered,
    // blanks are not trimmed here.
    for (const char* q : {"x", " "})
        EXPECT_EQ(HistoryList::emptyState(q, HotkeyChoice::fn),
                  (E{"magnifyingglass", "Nenhum resultado", "Tente outra busca."}))
            << q;
}

TEST(DrawerEdge, TheHotZoneIsTheLeftEdgeAwayFromTheCorners) {
    // Main is 1920×1080 at the origin; second is 1280×1024 starting at x = 1920.
    const QRect main(0, 0, 1920, 1080);
    const QRect second(1920, 0, 1280, 1024);
    struct Case {
        QPoint p;
        bool hot;
    };
    // On main only x 0 and 1 are hot, and y from 41 to 1039: 40 pixels at each end stay cold, 1080
    // − 40 = 1040. On second, x 1920 is its own left edge; y 1000 lies past 1024 − 40 = 984, so it
    // is cold.
    const Case cases[] = {
        {{0, 500}, true},    {{1, 500}, true},      {{2, 500}, false},  {{0, 40}, false},
        {{0, 41}, true},     {{0, 1039}, true},     {{0, 1040}, false}, {{0, 0}, false},
        {{1920, 500}, true}, {{1921, 1000}, false},
    };
    for (const Case& c : cases) {
        // Dereferenced because every case point lies on a screen.
        const QRect s = *DrawerEdge::screenAt({main, second}, c.p);
        EXPECT_EQ(DrawerEdge::inHotZone(s, c.p), c.hot) << c.p.x() << "," << c.p.y();
    }
    EXPECT_EQ(DrawerEdge::screenAt({main, second}, {2000, 10}), second);
    // A point left of both screens still resolves to main; only an empty screen list gives no
    // screen.
    EXPECT_EQ(DrawerEdge::screenAt({main, second}, {-50, 10}), main);
    EXPECT_EQ(DrawerEdge::screenAt({}, {0, 0}), std::nullopt);
    // grown pads 6 pixels on every side: (0, 30, 400, 1000) becomes (−6, 24, 412, 1012).
    // panelFrame keeps the frame's origin and height with a width of 400.
    EXPECT_EQ(DrawerEdge::grown({0, 30, 400, 1000}), QRect(-6, 24, 412, 1012));
    EXPECT_EQ(DrawerEdge::panelFrame({1920, 32, 1280, 992}), QRect(1920, 32, 400, 992));
}

TEST(DrawerMotion, EachChangeTakesItsSpringAndTheCardSlidesFromTheEdge) {
    using C = DrawerMotion::Change;
    // Closing has its own spring; every other change takes the theme's gentle or snappy one.
    const SpringSpec closing{0.38, 0.9, 0};
    const struct {
        C change;
        SpringSpec spring;
    } cases[] = {
        {C::open, Theme::gentle()},     {C::close, closing},          {C::expand, Theme::gentle()},
        {C::collapse, Theme::gentle()}, {C::hover, Theme::snappy()},  {C::query, Theme::snappy()},
        {C::remove, Theme::gentle()},   {C::counts, Theme::gentle()}, {C::confirm, Theme::snappy()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawerMotion::spring(c.change), c.spring) << int(c.change);

    const struct {
        double progress;
        Pose pose;
    } card[] = {
        {0, {.opacity = 0, .offset = {-390, 0}}},
        {0.5, {.opacity = 0.5, .offset = {-195, 0}}},
        {1, {}},
        {1.02, {.opacity = 1, .offset = {0.02 * 390, 0}}}, // a spring's overshoot stays opaque
    };
    for (const auto& c : card) {
        // Opacity is compared exactly and the offset with a tolerance, since 0.02 × 390 is not
        // exact in floating point.
        EXPECT_EQ(DrawerMotion::card(c.progress, 390).opacity, c.pose.opacity) << c.progress;
        EXPECT_NEAR(DrawerMotion::card(c.progress, 390).offset.x(), c.pose.offset.x(), 1e-9);
    }
    EXPECT_TRUE(DrawerMotion::card(1, 390).isAtRest());
    EXPECT_EQ(DrawerMotion::chevronAngle(0), 0);
    EXPECT_EQ(DrawerMotion::chevronAngle(1), 90);
    // A true first flag gives 0.06 whatever the second; the second alone gives 0.045.
    EXPECT_EQ(DrawerMotion::rowFill(true, false), 0.06);
    EXPECT_EQ(DrawerMotion::rowFill(true, true), 0.06);
    EXPECT_EQ(DrawerMotion::rowFill(false, true), 0.045);
    EXPECT_EQ(DrawerMotion::rowFill(false, false), 0);
}

TEST(DrawerCountMotion, OnlyTheDigitsThatChangeRollUnitsUnderUnits) {
    using R = DrawerCountMotion::Role;
    using P = DrawerCountMotion::Piece;
    // 13 characters, so the second number starts at 1 + 13 = 14 after a one-digit count.
    const QString words = QStringLiteral(" registros · ");
    const QString tail = QStringLiteral(" palavras ditadas");
    const struct {
        const char* from;
        const char* to;
        QList<P> pieces;
        // A piece is text, role, its index in from and its index in to, −1 where that side lacks
        // it. Direction is 1 when a count grows and −1 when it shrinks; a text replaced whole,
        // even from empty, uses 1.
        int direction;
    } cases[] = {
        // One digit changes: it rolls, the other number and the words stay.
        {"3 registros · 8 palavras ditadas",
         "2 registros · 8 palavras ditadas",
         {{"3", R::leaving, 0, -1},
          {"2", R::entering, -1, 0},
          {words, R::kept, 1, 1},
          {"8", R::kept, 14, 14},
          {tail, R::kept, 15, 15}},
         -1},
        // 9 → 10: the units roll and the tens come in on the left, the words slide right.
        {"9 registros · 8 palavras ditadas",
         "10 registros · 12 palavras ditadas",
         {{"1", R::entering, -1, 0},
          {"9", R::leaving, 0, -1},
          {"0", R::entering, -1, 1},
          {words, R::kept, 1, 2},
          {"1", R::entering, -1, 15},
          {"8", R::leaving, 14, -1},
          {"2", R::entering, -1, 16},
          {tail, R::kept, 15, 17}},
         1},
        // 10 → 0: the tens go, the units stay.
        {"10 registros · 5 palavras ditadas",
         "0 registros · 5 palavras ditadas",
         {{"1", R::leaving, 0, -1},
          {"0", R::kept, 1, 0},
          {words, R::kept, 2, 1},
          {"5", R::kept, 15, 14},
          {tail, R::kept, 16, 15}},
         -1},
        // Other words: the whole text is replaced.
        {"3 registros",
         "três",
         {{"3 registros", R::leaving, 0, -1}, {"três", R::entering, -1, 0}},
         1},
        {"", "1 registros", {{"1 registros", R::entering, -1, 0}}, 1},
    };
    for (const auto& c : cases) {
        const QString from = QString::fromUtf8(c.from);
        const QString to = QString::fromUtf8(c.to);
        EXPECT_EQ(DrawerCountMotion::pieces(from, to), c.pieces) << c.from << " → " << c.to;
        EXPECT_EQ(DrawerCountMotion::direction(from, to), c.direction) << c.from << " → " << c.to;
    }

    // Growing numbers come up from below and leave upwards; shrinking ones the other way.
    const double h = 20;
    // Entering at progress 0 starts below and leaving ends above when direction is 1; direction −1
    // reverses both.
    EXPECT_GT(DrawerCountMotion::pose(R::entering, 0, 1, h).offset.y(), 0);
    EXPECT_LT(DrawerCountMotion::pose(R::leaving, 1, 1, h).offset.y(), 0);
    EXPECT_LT(DrawerCountMotion::pose(R::entering, 0, -1, h).offset.y(), 0);
    EXPECT_GT(DrawerCountMotion::pose(R::leaving, 1, -1, h).offset.y(), 0);
    // Entering starts transparent and blurred; leaving ends transparent.
    EXPECT_EQ(DrawerCountMotion::pose(R::entering, 0, 1, h).opacity, 0);
    EXPECT_GT(DrawerCountMotion::pose(R::entering, 0, 1, h).blur, 0);
    EXPECT_EQ(DrawerCountMotion::pose(R::leaving, 1, 1, h).opacity, 0);
    for (R role : {R::kept, R::entering})
        EXPECT_TRUE(DrawerCountMotion::pose(role, 1, 1, h).isAtRest()) << int(role);
    // Kept is at rest at any progress, entering at 1, and leaving at 0 before it moves.
    EXPECT_TRUE(DrawerCountMotion::pose(R::leaving, 0, 1, h).isAtRest());
    EXPECT_TRUE(DrawerCountMotion::pose(R::kept, 0.3, 1, h).isAtRest());
}

} // namespace

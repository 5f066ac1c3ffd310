// The island's rules without a display: where it sits, its outline, what it shows by stage,
// its ears, the cards' words and the recent entries.
#include "ui/notch/NotchEars.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/notch/NotchModel.h"
#include "ui/notch/NotchPresentation.h"
#include "ui/notch/NotchShape.h"
#include "ui/notch/NotchTexts.h"
#include "ui/notch/RecentEntries.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;
using Kind = NotchPresentation::Kind;

// Several cases show that the notched screen wins even when another screen is flagged main. In the
// first case the notch width is the frame width less both side areas, 1512 − 650 − 650 = 212, and
// its height is the third value, 38. Side areas that leave no room, as in 1512 − 800 − 800, fall
// back to a width of 200. Without a notch the width is 190 and the height is the main screen's top
// inset, or 24 when there is none.
TEST(NotchGeometry, measuresTheNotchOrFallsBackToTheMainScreen) {
    // `side` begins where `wide` ends (x = 1512), so the two frames are told apart by position as
    // well as size.
    const QRect wide(0, 0, 1512, 982), side(1512, 0, 1920, 1080);
    struct Case {
        const char* name;
        QList<NotchScreen> screens;
        NotchGeometry expected;
    };
    const Case cases[] = {
        {"notched screen among others, whichever is main",
         {{side, side.adjusted(0, 30, 0, 0), 0, 0, 0, true},
          {wide, wide.adjusted(0, 38, 0, 0), 38, 650, 650, false}},
         {QSize(212, 38), true, wide}},
        {"notched screen without side areas",
         {{wide, wide, 32, 0, 0, true}},
         {QSize(1512, 32), true, wide}},
        {"side areas cover the screen",
         {{wide, wide, 32, 800, 800, true}},
         {QSize(200, 32), true, wide}},
        {"no notch, 30 px top panel on the main screen",
         {{wide, wide, 0, 0, 0, false}, {side, side.adjusted(0, 30, 0, 0), 0, 0, 0, true}},
         {QSize(190, 30), false, side}},
        {"no notch, no top panel", {{side, side, 0, 0, 0, true}}, {QSize(190, 24), false, side}},
        {"no main screen: the first",
         {{side, side.adjusted(0, 26, 0, 0), 0, 0, 0, false}},
         {QSize(190, 26), false, side}},
        {"no screen at all", {}, {QSize(190, 24), false, QRect(0, 0, 1440, 900)}},
    };
    // Only the three measured fields are compared, and each failure is tagged with the case name
    // so a broken row can be found in the output.
    for (const Case& c : cases) {
        // `measure` is static and works from the screen list alone, so no display is needed.
        const NotchGeometry g = NotchGeometry::measure(c.screens);
        EXPECT_EQ(g.notchSize, c.expected.notchSize) << c.name;
        EXPECT_EQ(g.hasHardwareNotch, c.expected.hasHardwareNotch) << c.name;
        EXPECT_EQ(g.screenFrame, c.expected.screenFrame) << c.name;
    }
}

// Everything is centred on the frame's midpoint, 1920 + 960 = 2880. An unmeasured size {0,0} falls
// back to the 200×32 notch, at 2880 − 100 = 2780. A 470-wide island starts at 2880 − 235 = 2645.
TEST(NotchGeometry, islandZoneAndPanelHangFromTheTopCentre) {
    const NotchGeometry g{QSize(200, 32), false, QRect(1920, 0, 1920, 1080)};
    EXPECT_EQ(g.islandRect({0, 0}), QRect(2780, 0, 200, 32)); // unmeasured: the notch
    EXPECT_EQ(g.islandRect({470, 120}), QRect(2645, 0, 470, 120));
    // The hover zone pads the 200×32 notch by 12 px on each side and 16 px above and below, giving
    // 224×64 at (2768, −16), partly above the screen.
    EXPECT_EQ(g.hoverZone({0, 0}), QRect(2768, -16, 224, 64));
    // The panel is a fixed 760×560, starting at 2880 − 380 = 2500 and flush with the top edge.
    EXPECT_EQ(g.panelFrame(), QRect(2500, 0, 760, 560));
}

// A radius never exceeds what the rectangle allows. On 100×20 the bottom radius of 28 drops to 10.
// On a 20-wide island both radii drop to 5. On a 4-high island the bottom radius goes to 0, while
// the top shoulder stays 8.
TEST(NotchShape, radiiAreCappedByTheIslandAndNeverNegative) {
    struct Case {
        QRectF rect;
        double top, bottom;
        NotchShape::Radii expected;
    };
    const Case cases[] = {
        {{0, 0, 200, 32}, 8, 13, {8, 13}},
        {{0, 0, 100, 20}, 8, 28, {8, 10}},
        {{0, 0, 20, 40}, 8, 13, {5, 5}},
        {{0, 0, 200, 4}, 8, 13, {8, 0}}, // flatter than the shoulder
        {{0, 0, 0, 0}, 8, 13, {0, 0}},
    };
    for (const Case& c : cases) {
        const NotchShape shape{c.top, c.bottom};
        EXPECT_EQ(shape.fitted(c.rect), c.expected) << c.rect.width() << "x" << c.rect.height();
        // Any island with a positive width must yield a non-empty outline, even one flatter than
        // its shoulder.
        EXPECT_FALSE(shape.path(c.rect).isEmpty() && c.rect.width() > 0);
    }
    // The body below the shoulders is inset by the shoulder on each side.
    const QPainterPath path = NotchShape{8, 13}.path({0, 0, 200, 32});
    // (100, 20) is mid-body, below the 8 px shoulder, so it lies inside the outline.
    EXPECT_TRUE(path.contains(QPointF(100, 20)));
    // (4, 20) falls within the 8 px inset at the left edge, so the outline must leave it out.
    EXPECT_FALSE(path.contains(QPointF(4, 20)));
}

// Each row fixes stage, mode, hover and live words. Agent listening switches to working once words
// arrive, while dictation keeps listening. A fetching speech model forces working in both modes
// until words are heard.
TEST(NotchPresentation, choosesTheCardByStageModeAndHover) {
    const auto agent = VoiceMode::agent, dictation = VoiceMode::dictation;
    struct Case {
        Stage stage;
        VoiceMode mode;
        bool hovering;
        QString live;
        Kind expected;
        // This only changes the outcome at the error stage, where false marks a cancellation.
        bool failure = true; // at an error: a failure, not a cancellation
        bool fetchingModel = false;
    };
    const Case cases[] = {
        {Stage::listening, agent, true, "abre", Kind::working},
        {Stage::listening, agent, true, "", Kind::listening},
        {Stage::listening, dictation, true, "abre", Kind::listening},
        {Stage::processing, agent, false, "", Kind::compact},
        {Stage::processing, agent, true, "", Kind::working},
        {Stage::processing, dictation, true, "", Kind::hover},
        {Stage::success, agent, false, "", Kind::result},
        {Stage::success, dictation, false, "", Kind::compact},
        {Stage::success, dictation, true, "", Kind::hover},
        {Stage::confirming, dictation, true, "", Kind::confirm},
        {Stage::answer, agent, true, "", Kind::answer},
        // An error says what went wrong where the work showed its progress.
        {Stage::error, agent, false, "", Kind::working},
        {Stage::error, dictation, false, "", Kind::working},
        {Stage::error, agent, true, "", Kind::hover},
        // A cancellation has nothing to tell: the island stays compact.
        {Stage::error, agent, false, "", Kind::compact, false},
        {Stage::error, dictation, false, "", Kind::compact, false},
        {Stage::error, agent, true, "", Kind::hover, false},
        {Stage::idle, agent, true, "", Kind::hover},
        {Stage::idle, agent, false, "", Kind::compact},
        // A speech model on its way is told from the press on, and after it while the words
        // wait for it; words heard take the listening back.
        {Stage::listening, dictation, false, "", Kind::working, true, true},
        {Stage::listening, dictation, false, "go", Kind::listening, true, true},
        {Stage::processing, dictation, false, "", Kind::working, true, true},
        {Stage::processing, agent, true, "", Kind::working, true, true},
    };
    // Stage and mode are streamed as ints because the enums have no printer.
    for (const Case& c : cases)
        EXPECT_EQ(
            NotchPresentation::of(c.stage, c.mode, c.hovering, c.live, c.failure, c.fetchingModel),
            c.expected)
            << int(c.stage) << " " << int(c.mode) << " " << c.hovering << " " << c.failure << " "
            << c.fetchingModel;
}

// Compact is the notch plus 108 and listening the notch plus 140 at both notch widths. The card
// kinds grow by only 10 between a 200 and a 260 notch. An e-mail confirm widens further, to 620 or
// 660.
TEST(NotchPresentation, widthsRadiiAndGlow) {
    struct Case {
        Kind kind;
        bool email;
        int at200, at260;
        double radius;
    };
    const Case cases[] = {
        {Kind::compact, false, 308, 368, 13}, {Kind::listening, false, 340, 400, 13},
        {Kind::hover, false, 470, 480, 28},   {Kind::working, false, 470, 480, 28},
        {Kind::answer, false, 470, 480, 28},  {Kind::result, false, 470, 480, 28},
        {Kind::confirm, false, 500, 520, 28}, {Kind::confirm, true, 620, 660, 28},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotchPresentation::islandWidth(c.kind, 200, c.email), c.at200)
            << NotchPresentation::name(c.kind).toStdString();
        EXPECT_EQ(NotchPresentation::islandWidth(c.kind, 260, c.email), c.at260);
        EXPECT_EQ(NotchPresentation::bottomRadius(c.kind), c.radius);
    }
    // With no levels the glow sits at its floor: alpha 0.35, radius 10.
    const auto quiet = NotchPresentation::glow(Stage::listening, {});
    EXPECT_NEAR(quiet.color.alphaF(), 0.35, 0.01);
    EXPECT_EQ(quiet.radius, 10);
    // A peak level of 1.0 lifts alpha to 0.85 and the radius to 32. Outside listening the radius
    // is 0 whatever the levels.
    const auto loud = NotchPresentation::glow(Stage::listening, {0.2f, 1.0f});
    EXPECT_NEAR(loud.color.alphaF(), 0.85, 0.01);
    EXPECT_EQ(loud.radius, 32);
    EXPECT_EQ(NotchPresentation::glow(Stage::processing, {1.0f}).radius, 0);
}

// The rows trace a priority. Listening with an unseen result shows the target. A tool symbol beats
// plain thinking while processing. At idle, unseen beats question, which beats conversation. The
// answer stage shows nothing despite its turns.
TEST(NotchEars, rightIndicatorByPriority) {
    using Right = NotchEars::Right;
    // Every field besides stage and mode keeps its default, so each case sets only what it tests.
    auto in = [](Stage stage, VoiceMode mode) {
        NotchEars::Inputs i;
        i.stage = stage;
        i.mode = mode;
        return i;
    };
    NotchEars::Inputs listeningUnseen = in(Stage::listening, VoiceMode::dictation);
    listeningUnseen.hasUnseenResult = true;
    NotchEars::Inputs toolDictation = in(Stage::processing, VoiceMode::dictation);
    toolDictation.toolSymbol = QStringLiteral("calendar");
    NotchEars::Inputs dictationProcessing = in(Stage::processing, VoiceMode::dictation);
    dictationProcessing.awaitingReply = true;
    dictationProcessing.conversationTurns = 2;
    NotchEars::Inputs idleQuestion = in(Stage::idle, VoiceMode::agent);
    idleQuestion.awaitingReply = true;
    idleQuestion.conversationTurns = 2;
    NotchEars::Inputs idleConversation = in(Stage::idle, VoiceMode::agent);
    idleConversation.conversationTurns = 1;
    NotchEars::Inputs answerConversation = in(Stage::answer, VoiceMode::agent);
    answerConversation.conversationTurns = 3;
    // The copy keeps `awaitingReply` and the turns, so `unseen` is shown to win over `question`.
    NotchEars::Inputs unseenIdle = idleQuestion;
    unseenIdle.hasUnseenResult = true;

    const std::pair<NotchEars::Inputs, Right> cases[] = {
        {listeningUnseen, Right::target},
        {toolDictation, Right::tool},
        {in(Stage::processing, VoiceMode::agent), Right::thinking},
        {dictationProcessing, Right::none},
        {unseenIdle, Right::unseen},
        {idleQuestion, Right::question},
        {idleConversation, Right::conversation},
        {answerConversation, Right::none},
    };
    for (const auto& [inputs, expected] : cases)
        EXPECT_EQ(NotchEars::right(inputs), expected) << int(inputs.stage);
    // Listening shows a right symbol only in agent mode.
    EXPECT_EQ(NotchEars::rightSymbols(in(Stage::listening, VoiceMode::dictation)).size(), 0);
    EXPECT_EQ(NotchEars::rightSymbols(in(Stage::listening, VoiceMode::agent)).size(), 1);
    EXPECT_EQ(NotchEars::rightTooltip(Right::question),
              "Ela te fez uma pergunta: segure a tecla e responda");
    // A 308 island over a 200 notch gives ears of 46. A 340 island, 32 px wider, gives each ear 16
    // more.
    EXPECT_EQ(NotchEars::earWidth(308, 200), 46);
    EXPECT_EQ(NotchEars::earWidth(340, 200), 62);
}

// The mark animates only when something calls for it. Idle is still until hovered, then animates
// at level 0.25.
TEST(NotchEars, markAndStatusSymbolByStage) {
    NotchEars::Inputs idle;
    EXPECT_FALSE(NotchEars::mark(idle).animated);
    EXPECT_EQ(NotchEars::markSize(Stage::idle), QSize(24, 18));
    idle.hovering = true;
    EXPECT_TRUE(NotchEars::mark(idle).animated);
    EXPECT_EQ(NotchEars::mark(idle).level, 0.25);

    NotchEars::Inputs listening;
    listening.stage = Stage::listening;
    listening.levels = {0.1f, 0.5f};
    // In dictation the levels pass through and the level is their peak, 0.5, with the glow on.
    // Agent mode swaps the levels for the ball.
    const BrandMarkInputs dictation = NotchEars::mark(listening);
    EXPECT_FALSE(dictation.ball);
    EXPECT_EQ(dictation.levels, listening.levels);
    EXPECT_DOUBLE_EQ(dictation.level, 0.5);
    EXPECT_TRUE(dictation.glow);
    listening.mode = VoiceMode::agent;
    EXPECT_TRUE(NotchEars::mark(listening).ball);
    EXPECT_FALSE(NotchEars::mark(listening).levels.has_value());

    NotchEars::Inputs answer;
    answer.stage = Stage::answer;
    // The status symbol follows the stage, and speaking overrides the answer's sparkles.
    // Confirming has no status yet keeps the mark, while success hides it.
    EXPECT_EQ(NotchEars::status(answer)->name, "sparkles");
    answer.isSpeaking = true;
    EXPECT_EQ(NotchEars::status(answer)->name, "speaker.wave.2.fill");
    answer.stage = Stage::error;
    EXPECT_EQ(NotchEars::status(answer)->name, "exclamationmark.circle.fill");
    answer.stage = Stage::confirming;
    EXPECT_FALSE(NotchEars::status(answer).has_value());
    EXPECT_FALSE(NotchEars::hidesMark(Stage::confirming));
    EXPECT_TRUE(NotchEars::hidesMark(Stage::success));
}

// Only the `fn` choice names its key, "Menu", in the placeholders. The other choices differ only
// in their key cap.
TEST(NotchTexts, placeholdersAndKeyCapsFollowTheHotkey) {
    struct Case {
        HotkeyChoice hotkey;
        QString cap, request, question, reply;
    };
    const Case cases[] = {
        {HotkeyChoice::fn, "☰", "Digite ou segure Menu para falar",
         "Responda à pergunta… ou segure Menu e fale", "Responder… ou segure Menu e fale"},
        {HotkeyChoice::rightOption, "Alt Gr", "Digite ou segure a tecla para falar",
         "Responda à pergunta… ou segure a tecla e fale", "Responder… ou segure a tecla e fale"},
        {HotkeyChoice::rightCommand, "❖", "Digite ou segure a tecla para falar",
         "Responda à pergunta… ou segure a tecla e fale", "Responder… ou segure a tecla e fale"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotchTexts::keyCap(c.hotkey), c.cap);
        EXPECT_EQ(NotchTexts::requestPlaceholder(false, c.hotkey), c.request);
        // `true` asks for the wording used when a question awaits its answer.
        EXPECT_EQ(NotchTexts::requestPlaceholder(true, c.hotkey), c.question);
        EXPECT_EQ(NotchTexts::replyPlaceholder(c.hotkey), c.reply);
    }
}

TEST(NotchTexts, cardWords) {
    EXPECT_EQ(NotchTexts::workingLine(""), "…");
    EXPECT_EQ(NotchTexts::progressLine(""), "Trabalhando…");
    EXPECT_EQ(NotchTexts::progressSymbol(std::nullopt, false), "sparkles");
    // Without a tool symbol, `true` yields no symbol at all, so the icon is shown instead of
    // sparkles.
    EXPECT_EQ(NotchTexts::progressSymbol(std::nullopt, true), std::nullopt); // the icon
    EXPECT_EQ(NotchTexts::progressSymbol(QStringLiteral("calendar"), true), "calendar");

    // Only a capitalised "E-mail" at the very start counts, so the lowercase and mid-sentence
    // forms are rejected.
    EXPECT_TRUE(NotchTexts::resultIsEmail("E-mail enviado para Ana"));
    EXPECT_FALSE(NotchTexts::resultIsEmail("e-mail enviado"));
    EXPECT_FALSE(NotchTexts::resultIsEmail("Seu E-mail saiu"));

    // Zero or one turn gets no label, yet a single turn already offers a new conversation.
    EXPECT_EQ(NotchTexts::conversationLabel(0), std::nullopt);
    EXPECT_EQ(NotchTexts::conversationLabel(1), std::nullopt);
    EXPECT_EQ(NotchTexts::conversationLabel(3), "Conversa · 3");
    EXPECT_FALSE(NotchTexts::offersNewConversation(0));
    EXPECT_TRUE(NotchTexts::offersNewConversation(1));

    // Counted as the eye sees them.
    EXPECT_FALSE(NotchTexts::answerScrolls(QString(419, QChar(u'a'))));
    // The scroll threshold is 420 characters.
    EXPECT_TRUE(NotchTexts::answerScrolls(QString(420, QChar(u'a'))));
    QString accented;
    for (int i = 0; i < 419; ++i)
        accented += QStringLiteral("e\u0301");
    // Each "e" plus combining accent is two code units, 838 in all, but counts as 419 visible
    // characters, so the answer stays below the threshold.
    EXPECT_FALSE(NotchTexts::answerScrolls(accented));

    ActionPreview preview;
    preview.details = {"Para: Ana", "", "Olá Ana", "Amanhã"};
    preview.editableValue = "Olá Ana";
    // Empty details and the one equal to the editable value are dropped, since the field already
    // shows that value.
    EXPECT_EQ(NotchTexts::visibleDetails(preview), QStringList({"Para: Ana", "Amanhã"}));
}

TEST(RecentEntries, slotRowsAndWords) {
    QList<HistoryEntry> entries;
    for (int i = 0; i < 10; ++i)
        entries << HistoryEntry::make(HistoryEntry::Kind::agent, {}, QString::number(i), "ok");
    // Ten entries still give at most four rows, and two entries give two.
    EXPECT_EQ(RecentEntries::slot(std::nullopt, entries).rows.size(), 4);
    EXPECT_EQ(RecentEntries::slot(std::nullopt, entries.mid(0, 2)).rows.size(), 2);
    const auto opened = RecentEntries::slot(entries[6].id, entries);
    ASSERT_TRUE(opened.opened.has_value());
    EXPECT_EQ(opened.opened->transcript, "6");
    // An opened entry that left the history shows the list again.
    EXPECT_EQ(RecentEntries::slot(QUuid::createUuid(), entries).rows.size(), 4);

    // A fixed UTC "now" keeps the relative phrases stable across runs.
    const QDateTime now(QDate(2026, 12, 9), QTime(15, 0), Qt::UTC);
    HistoryEntry dictation =
        HistoryEntry::make(HistoryEntry::Kind::dictation, "Editor", "pedido", "texto digitado");
    dictation.date = now.addSecs(-300);
    // A dictation is titled by its output, while the edit below is titled by its request.
    EXPECT_EQ(RecentEntries::title(dictation), "texto digitado");
    EXPECT_EQ(RecentEntries::subtitle(dictation, now), "Ditado · Editor · há 5 minutos");
    HistoryEntry edit = HistoryEntry::make(HistoryEntry::Kind::edit, "", "deixe formal", "x");
    edit.date = now.addSecs(-7200);
    EXPECT_EQ(RecentEntries::title(edit), "deixe formal");
    HistoryEntry huge = dictation;
    huge.output = QStringLiteral("palavra ").repeated(1 << 17);
    // The title is 8 × 131072 characters before cutting; the cut caps it at 401.
    EXPECT_LE(RecentEntries::title(huge).size(), 401) << "cut before a row lays it out";
    EXPECT_EQ(RecentEntries::subtitle(edit, now), "Edição · há 2 horas");

    edit.transcript = QString(200, QChar(u'a'));
    edit.output = QString(219, QChar(u'b'));
    // The transcript and output together make 200 + 219 = 419 characters and do not scroll. One
    // more reaches 420 and does.
    EXPECT_FALSE(RecentEntries::detailScrolls(edit));
    edit.output += QChar(u'b');
    EXPECT_TRUE(RecentEntries::detailScrolls(edit));
}

// The named form changes only 0 s to "agora" and one day to "ontem". 90 s rounds down to one
// minute, and a negative offset reads as "em".
TEST(RecentEntries, relativeDates) {
    const QDateTime now(QDate(2026, 12, 9), QTime(15, 0), Qt::UTC);
    struct Case {
        qint64 secondsAgo;
        QString numeric, named;
    };
    const Case cases[] = {
        {0, "há 0 segundos", "agora"},          {1, "há 1 segundo", "há 1 segundo"},
        {90, "há 1 minuto", "há 1 minuto"},     {3600, "há 1 hora", "há 1 hora"},
        {86400, "há 1 dia", "ontem"},           {3 * 86400, "há 3 dias", "há 3 dias"},
        {-120, "em 2 minutos", "em 2 minutos"},
    };
    for (const Case& c : cases) {
        const QDateTime date = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(RecentEntries::relativeDate(date, now, false), c.numeric) << c.secondsAgo;
        EXPECT_EQ(RecentEntries::relativeDate(date, now, true), c.named) << c.secondsAgo;
    }
}

// Setters emit only on a real change. A repeated size, an unchanged geometry and clearing an
// already empty ID all stay silent, so the counts are 2, 1 and 1.
TEST(NotchModel, notifiesOnlyOnRealChanges) {
    NotchModel model;
    QSignalSpy size(&model, &NotchModel::islandSizeChanged);
    QSignalSpy geometry(&model, &NotchModel::geometryChanged);
    QSignalSpy expanded(&model, &NotchModel::expandedEntryIDChanged);
    model.setIslandSize({308, 32});
    model.setIslandSize({308, 32});
    model.setIslandSize({308, 33});
    EXPECT_EQ(size.count(), 2);
    NotchGeometry g = model.geometry();
    model.setGeometry(g);
    g.screenFrame.translate(10, 0);
    model.setGeometry(g);
    EXPECT_EQ(geometry.count(), 1);
    model.setExpandedEntryID(std::nullopt);
    const QUuid id = QUuid::createUuid();
    model.setExpandedEntryID(id);
    model.setExpandedEntryID(id);
    EXPECT_EQ(expanded.count(), 1);
}

// The pill's rules without a display: what shows at each stage, where the panel and its
// shapes go, how the panel takes input, and the cards' texts and thresholds.
#include "ui/pill/PillPlacement.h"
#include "ui/pill/PillPresentation.h"
#include "ui/pill/PillStagePolicy.h"
#include "ui/shared/AnswerCardRules.h"
#include "ui/shared/ConfirmCardRules.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;
using namespace std::chrono_literals;

namespace {

// Builds PillInputs by brace-initialising its fields in order: stage, voice mode, hands-free, live
// text, status text, then the pending and e-mail flags. Each case therefore sets only the leading
// fields it needs. The strings are read as UTF-8 so accented and typographic characters survive.
PillInputs inputs(Stage stage, VoiceMode mode = VoiceMode::dictation, bool handsFree = false,
                  const char* live = "", const char* status = "", bool pending = false,
                  bool email = false) {
    return {stage,   mode, handsFree, QString::fromUtf8(live), QString::fromUtf8(status),
            pending, email};
}

} // namespace

TEST(PillPresentation, FollowsTheStage) {
    const auto agent = VoiceMode::agent;
    // Each row lists its values in this order: width, height, radius, left, right and top padding,
    // shadow, bubble, agent drop, its pulse, lock drop and capsule text. The capsule stages come
    // out 46 high with no fixed width, radius 23 so the ends are half-circles, and padding of 8
    // left and 14 right. The card stages come out 420 wide (580 for an e-mail confirmation) with
    // free height, radius 26 and 16 padding on every side.
    const struct {
        const char* name;
        PillInputs in;
        PillContent content;
        std::optional<int> width, height;
        int radius, padLeft, padRight, padTop;
        double shadow;
        std::optional<QString> bubble;
        bool agentDrop, pulses, lockDrop;
        const char* text;
    } cases[] = {
        {"idle draws nothing",
         inputs(Stage::idle, agent, true, "olá"),
         PillContent::none,
         {},
         46,
         23,
         8,
         14,
         0,
         0,
         {},
         false,
         false,
         false,
         ""},
        {"listening to blanks has no bubble",
         inputs(Stage::listening, VoiceMode::dictation, false, " \n "),
         PillContent::listening,
         {},
         46,
         23,
         8,
         14,
         0,
         0.22,
         {},
         false,
         false,
         false,
         ""},
        {"listening in agent mode, hands free",
         inputs(Stage::listening, agent, true, "  abre o mapa\n"),
         PillContent::listening,
         {},
         46,
         23,
         8,
         14,
         0,
         0.22,
         QStringLiteral("abre o mapa"),
         true,
         false,
         true,
         ""},
        {"processing pulses and drops the lock",
         inputs(Stage::processing, agent, true, "abre o mapa"),
         PillContent::processing,
         {},
         46,
         23,
         8,
         14,
         0,
         0,
         QStringLiteral("abre o mapa"),
         true,
         true,
         false,
         "Processando…"},
        {"processing shows its status",
         inputs(Stage::processing, VoiceMode::dictation, false, "", "Limpando"),
         PillContent::processing,
         {},
         46,
         23,
         8,
         14,
         0,
         0,
         {},
         false,
         false,
         false,
         "Limpando"},
        {"success hides bubble and drops",
         inputs(Stage::success, agent, true, "abre", "Colado no Editor"),
         PillContent::success,
         {},
         46,
         23,
         8,
         14,
         0,
         0,
         {},
         false,
         false,
         false,
         "Colado no Editor"},
        {"a text left on the clipboard is a notice",
         inputs(Stage::notice, VoiceMode::dictation, false, "", "Texto copiado — cole com Ctrl+V"),
         PillContent::notice,
         {},
         46,
         23,
         8,
         14,
         0,
         0,
         {},
         false,
         false,
         false,
         "Texto copiado — cole com Ctrl+V"},
        {"error with no status",
         inputs(Stage::error),
         PillContent::error,
         {},
         46,
         23,
         8,
         14,
         0,
         0,
         {},
         false,
         false,
         false,
         ""},
        {"confirming",
         inputs(Stage::confirming, agent, false, "x", "", true),
         PillContent::confirm,
         420,
         {},
         26,
         16,
         16,
         16,
         0.22,
         {},
         false,
         false,
         false,
         ""},
        {"confirming an e-mail is wide",
         inputs(Stage::confirming, agent, false, "", "", true, true),
         PillContent::confirm,
         580,
         {},
         26,
         16,
         16,
         16,
         0.22,
         {},
         false,
         false,
         false,
         ""},
        {"confirming with nothing pending is an empty card",
         inputs(Stage::confirming, agent),
         PillContent::none,
         420,
         {},
         26,
         16,
         16,
         16,
         0.22,
         {},
         false,
         false,
         false,
         ""},
        {"the answer is never wide",
         inputs(Stage::answer, agent, false, "", "", true, true),
         PillContent::answer,
         420,
         {},
         26,
         16,
         16,
         16,
         0.22,
         {},
         false,
         false,
         false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PillPresentation p = PillPresentation::of(c.in);
        // The group shows at every stage but idle, even for a confirming card with nothing pending
        // whose content is none.
        EXPECT_EQ(p.showsGroup, c.in.stage != Stage::idle);
        EXPECT_EQ(p.content, c.content);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.radius, c.radius);
        // QMargins takes left, top, right, bottom. The table keeps a single vertical padding, so
        // padTop stands for both the top and the bottom.
        EXPECT_EQ(p.padding, QMargins(c.padLeft, c.padTop, c.padRight, c.padTop));
        // Only listening and the cards cast the 0.22 shadow; every other stage has none.
        EXPECT_DOUBLE_EQ(p.shadowOpacity, c.shadow);
        // Bubble text is trimmed: "  abre o mapa\n" shows as "abre o mapa". Live text made only of
        // blanks gives no bubble at all rather than an empty one. Success hides the bubble even
        // when live text is present.
        EXPECT_EQ(p.bubbleText, c.bubble);
        // In this table the bubble is secondary exactly at processing, where the heard words stay
        // up while the capsule says it is working.
        EXPECT_EQ(p.bubbleSecondary, c.in.stage == Stage::processing);
        EXPECT_EQ(p.showsAgentDrop, c.agentDrop);
        EXPECT_EQ(p.agentDropPulses, c.pulses);
        // The lock drop shows only while listening hands-free. Processing with hands-free still
        // set loses it, while the agent drop stays and pulses.
        EXPECT_EQ(p.showsLockDrop, c.lockDrop);
        // Processing with no status falls back to "Processando…". Any status text given replaces
        // it, and the other stages show their status as is, which is empty for an error with none.
        EXPECT_EQ(p.text, QString::fromUtf8(c.text));
    }
}

// While the speech model is fetched nothing can be heard yet: the bubble says so, with how far
// the download got, until words come; the capsule says it once the key is up.
TEST(PillPresentation, ASpeechModelOnItsWayIsSaidFromTheFirstMoment) {
    // One status string serves as the download line in every case. Only the fetching flag, the
    // stage and the live words decide where, if anywhere, it appears.
    const QString fetching = QStringLiteral("Baixando modelo de voz… 34%");
    const struct {
        const char* name;
        Stage stage;
        bool fetchingModel;
        const char* live;
        std::optional<QString> bubble;
        bool secondary;
        QString text;
    } cases[] = {
        {"listening while it comes", Stage::listening, true, "", fetching, true, {}},
        {"words heard come first", Stage::listening, true, "go", QStringLiteral("go"), false, {}},
        {"a status line of no download", Stage::listening, false, "", std::nullopt, false, {}},
        {"released while it comes", Stage::processing, true, "", std::nullopt, true, fetching},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PillInputs in = inputs(c.stage, VoiceMode::dictation, false, c.live);
        // The status and fetching flag are set after inputs(), leaving its positional defaults
        // alone. The case with fetching off shows that, while listening, a status line alone makes
        // no bubble.
        in.statusText = fetching;
        in.fetchingSpeechModel = c.fetchingModel;
        const PillPresentation p = PillPresentation::of(in);
        EXPECT_EQ(p.bubbleText, c.bubble);
        // The secondary flag is checked only when a bubble exists. The released case has none: at
        // processing the download line moves into the capsule text instead.
        if (p.bubbleText) EXPECT_EQ(p.bubbleSecondary, c.secondary);
        EXPECT_EQ(p.text, c.text);
    }
}

TEST(PillPresentation, BubbleKeepsTheNewestCharactersAndTimerCountsUp) {
    const QString long500 = QString(380, u'a') + QString(120, u'b');
    // bubbleTail keeps the newest 120 characters: of 380 a's followed by 120 b's, only the b's are
    // left.
    EXPECT_EQ(PillPresentation::bubbleTail(long500), QString(120, u'b'));
    // A family emoji is one character, however many code points it takes.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // The family emoji plus 119 c's is 120 characters by this count, so nothing is cut, although
    // the emoji spans several code points.
    EXPECT_EQ(PillPresentation::bubbleTail(family + QString(119, u'c')),
              family + QString(119, u'c'));
    EXPECT_EQ(PillPresentation::bubbleTail(QStringLiteral("curto")), QStringLiteral("curto"));

    const struct {
        std::chrono::milliseconds elapsed;
        const char* text;
    } timers[] = {{-5s, "0:00"},    {0ms, "0:00"},      {7900ms, "0:07"},    {754s, "12:34"},
                  {3599s, "59:59"}, {3723s, "1:02:03"}, {36000s, "10:00:00"}};
    // Negative time clamps to 0:00, and time is truncated to whole seconds, so 7900 ms is 0:07.
    // Below an hour the minutes carry no leading zero, as 754 s gives 12:34. From 3600 s an hour
    // field appears with two-digit minutes and seconds, as 3723 s gives 1:02:03.
    for (const auto& t : timers)
        EXPECT_EQ(PillPresentation::timerText(t.elapsed), QString::fromUtf8(t.text))
            << t.elapsed.count();
}

TEST(PillPlacement, PanelGoesToTheBottomCentreOfTheScreenUnderThePointer) {
    // Each ScreenArea holds the full geometry and then the available area. Every expected frame is
    // 640×460, centred across its screen and 8 pixels above the available bottom. On left that is
    // x = (1920−640)/2 = 640 and y = 1040−460−8 = 572. On right it is x = 1920+320 = 2240 and y =
    // 30+970−460−8 = 532.
    const ScreenArea left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
    const ScreenArea right{{1920, 0, 1280, 1024}, {1920, 30, 1280, 970}};
    const ScreenArea mirror{{0, 0, 1920, 1080}, {0, 0, 1920, 1000}};
    const struct {
        const char* name;
        QPoint pointer;
        QList<ScreenArea> screens;
        std::optional<ScreenArea> fallback;
        std::optional<QRect> frame;
    } cases[] = {
        {"one screen", {100, 100}, {left}, left, QRect(640, 572, 640, 460)},
        {"secondary screen", {2000, 10}, {left, right}, left, QRect(2240, 532, 640, 460)},
        {"on the shared edge", {1920, 500}, {left, right}, left, QRect(2240, 532, 640, 460)},
        {"last pixel of the first", {1919, 500}, {left, right}, left, QRect(640, 572, 640, 460)},
        {"overlapping screens: first in the list",
         {10, 10},
         {mirror, left},
         left,
         QRect(640, 532, 640, 460)},
        {"outside every screen: the primary",
         {-50, -50},
         {left, right},
         right,
         QRect(2240, 532, 640, 460)},
        {"no screen at all", {0, 0}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A pointer at x 1920 falls on right and one at 1919 on left, so a screen includes its
        // left edge but not its right. Overlapping screens go to the first listed: mirror, whose
        // bottom of 1000 gives y 532. A pointer on no screen uses the fallback, and with no
        // screens and no fallback there is no frame.
        EXPECT_EQ(PillPlacement::panelFrame(c.pointer, c.screens, c.fallback), c.frame);
    }
}

TEST(PillPlacement, GroupSitsCentredAboveTheBottomPadding) {
    // The cases imply a 640×460 panel: the 282-wide pill alone sits at x (640−282)/2 = 179, and
    // its bottom at 446 leaves 14 pixels of bottom padding. A card 180 high therefore sits at y
    // 460−14−180 = 266.
    const QSize panel = PillPlacement::kPanelSize;
    using G = PillPlacement::Group;
    const struct {
        const char* name;
        QSize pill;
        std::optional<QSize> bubble;
        bool agent, lock;
        G group;
    } cases[] = {
        {"pill alone", {282, 46}, {}, false, false, G{{}, {}, {179, 400, 282, 46}, {}}},
        {"both drops and a bubble",
         {282, 46},
         QSize(200, 40),
         true,
         true,
         G{{220, 350, 200, 40}, {133, 403, 40, 40}, {181, 400, 282, 46}, {471, 405, 36, 36}}},
        {"a card taller than the drops",
         {420, 180},
         {},
         false,
         false,
         G{{}, {}, {110, 266, 420, 180}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // G lists the bubble, agent drop, pill and lock drop rects. With both drops, the whole row
        // of 40+8+282+8+36 = 374 is centred from x 133, which moves the pill to 181. Each drop is
        // centred on the pill's middle (403+20 = 405+18 = 423). The 200×40 bubble is centred
        // across the panel, 10 pixels above the pill.
        EXPECT_EQ(PillPlacement::group(panel, c.pill, c.bubble, c.agent, c.lock), c.group);
    }
}

TEST(PillStagePolicy, KeyboardOnlyWhileConfirmingClicksWhileACardShows) {
    const struct {
        Stage stage;
        PillStagePolicy policy;
    } cases[] = {
        {Stage::idle, {false, false, false, false}},
        {Stage::listening, {false, false, false, true}},
        {Stage::processing, {false, false, false, true}},
        {Stage::success, {false, false, false, true}},
        {Stage::error, {false, false, false, true}},
        {Stage::confirming, {true, true, true, true}},
        {Stage::answer, {true, false, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PillStagePolicy::of(c.stage), c.policy) << int(c.stage);
    // An error that waits to be dismissed takes clicks, for its close control.
    EXPECT_EQ(PillStagePolicy::of(Stage::error, true), (PillStagePolicy{true, false, false, true}));
}

TEST(ConfirmCardRules, DropsEmptyDetailsAndStaggersTheRest) {
    using L = ConfirmDetailLine;
    // Empty details are dropped before numbering, so "Para: Ana" becomes the first line. The first
    // kept line gets true and 4, later ones false and 2. Delays run 60, 120, 180…, 60 more per
    // kept line. A line of spaces is not empty and is kept.
    EXPECT_EQ(ConfirmCardRules::detailLines({"", "Para: Ana", ""}),
              (QList<L>{{"Para: Ana", true, 4, 60}}));
    EXPECT_EQ(ConfirmCardRules::detailLines({"a", "  ", "c", "d", "e"}),
              (QList<L>{{"a", true, 4, 60},
                        {"  ", false, 2, 120},
                        {"c", false, 2, 180},
                        {"d", false, 2, 240},
                        {"e", false, 2, 300}}));
    EXPECT_TRUE(ConfirmCardRules::detailLines({}).isEmpty());
}

TEST(ConfirmCardRules, KeysWaitOutTheFirstMoments) {
    const struct {
        int shown, now;
        bool accepts;
    } cases[] = {{1000, 1000, false}, {1000, 1399, false}, {1000, 1400, true}, {0, 60000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmCardRules::acceptsKeys(Clock::Duration(c.shown), Clock::Duration(c.now)),
                  c.accepts)
            << c.shown << " " << c.now;
}

TEST(AnswerCardRules, ScrollsFromFourHundredTwentyCharactersAndNamesTheHotkey) {
    EXPECT_FALSE(AnswerCardRules::scrolls(QString(419, u'a')));
    // Scrolling starts at exactly 420 characters; 419 stays still.
    EXPECT_TRUE(AnswerCardRules::scrolls(QString(420, u'a')));
    // Characters as a reader counts them: a flag is one.
    EXPECT_FALSE(AnswerCardRules::scrolls(QString(418, u'a') + QStringLiteral("🇧🇷")));
    EXPECT_FALSE(AnswerCardRules::scrolls({}));

    // Only the fn choice names a key, Menu; every other choice gets the generic wording.
    EXPECT_EQ(AnswerCardRules::hint(HotkeyChoice::fn),
              QStringLiteral("segure Menu para responder · esc fecha"));
    for (HotkeyChoice other : {HotkeyChoice::rightOption, HotkeyChoice::rightCommand})
        EXPECT_EQ(AnswerCardRules::hint(other),
                  QStringLiteral("segure a tecla para responder · esc fecha"));
    // The title and the symbol switch together on the copied flag.
    EXPECT_EQ(AnswerCardRules::copyTitle(false), QStringLiteral("Copiar"));
    EXPECT_EQ(AnswerCardRules::copyTitle(true), QStringLiteral("Copiado"));
    EXPECT_EQ(AnswerCardRules::copySymbol(false), QStringLiteral("doc.on.doc"));
    EXPECT_EQ(AnswerCardRules::copySymbol(true), QStringLiteral("checkmark"));
}

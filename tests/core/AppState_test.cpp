/*
 * Checks AppState, the shared observable state: its starting values, that each property's notify
 * signal fires only when a setter receives a value different from the current one, and how
 * pushLevel() smooths levels into a ring of 32. One test walks the meta-object so every property
 * AppState declares is covered; another names each setter with its signal.
 */
#include "core/AppState.h"
#include "support/Printers.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace nolvea;

TEST(AppState, StartsIdle) {
    AppState s;
    EXPECT_EQ(s.stage(), AppState::Stage::idle);
    EXPECT_EQ(s.mode(), VoiceMode::dictation);
    // The level ring starts full, 32 zeros, not empty.
    EXPECT_EQ(s.levels(), QList<float>(32, 0.0f));
    EXPECT_FALSE(s.pendingAction());
    EXPECT_EQ(s.emailDraft(), EmailDraft{});
    EXPECT_TRUE(s.emailDraft().to.empty());
    EXPECT_FALSE(s.emailDraft().replyToID);
    EXPECT_FALSE(s.toolSymbol());
    EXPECT_FALSE(s.listeningSince());
    EXPECT_FALSE(s.targetAppIcon().isValid());
    EXPECT_EQ(s.errorCount(), 0);
    EXPECT_EQ(s.conversationTurns(), 0);
    EXPECT_TRUE(s.liveText().isEmpty());
    // shared() hands back the same instance on every call.
    EXPECT_EQ(&AppState::shared(), &AppState::shared());
}

// Every property, written back with its own value, tells no one; the meta-object sees each
// with a notify signal.
TEST(AppState, AssigningTheCurrentValueTellsNoObserver) {
    AppState s;
    // These two optionals get values first, so writing them back tests a present value and not
    // only an absent one.
    s.setPendingAction(ActionPreview{.title = "Enviar"});
    s.setListeningSince(QDateTime::currentDateTimeUtc());
    const QMetaObject* mo = s.metaObject();
    int checked = 0;
    // propertyOffset() skips the properties inherited from QObject, so only AppState's own are
    // counted.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        SCOPED_TRACE(p.name());
        ASSERT_TRUE(p.hasNotifySignal());
        QSignalSpy spy(&s, p.notifySignal());
        ASSERT_TRUE(p.write(&s, p.read(&s)));
        EXPECT_EQ(spy.count(), 0);
        ++checked;
    }
    // AppState declares 24 properties; one added without a notify signal fails the assert above.
    EXPECT_EQ(checked, 24);
}

TEST(AppState, ADifferentValueTellsObserversOnce) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> change;
        void (AppState::*signal)();
    };
    // For toolSymbol, a null QString is a value distinct from nullopt, so setting it where no
    // symbol was is a change.
    const Case cases[] = {
        {"stage", [](AppState& s) { s.setStage(AppState::Stage::listening); },
         &AppState::stageChanged},
        {"mode", [](AppState& s) { s.setMode(VoiceMode::agent); }, &AppState::modeChanged},
        {"errorHeld", [](AppState& s) { s.setErrorHeld(true); }, &AppState::errorHeldChanged},
        {"liveText", [](AppState& s) { s.setLiveText("oi"); }, &AppState::liveTextChanged},
        {"levels", [](AppState& s) { s.setLevels(QList<float>(32, 0.5f)); },
         &AppState::levelsChanged},
        {"toolSymbol (empty text is not absent)", [](AppState& s) { s.setToolSymbol(QString()); },
         &AppState::toolSymbolChanged},
        {"listeningSince",
         [](AppState& s) { s.setListeningSince(QDateTime(QDate(2026, 1, 2), QTime(3, 4))); },
         &AppState::listeningSinceChanged},
        {"targetAppIcon", [](AppState& s) { s.setTargetAppIcon(QByteArray("png")); },
         &AppState::targetAppIconChanged},
        {"emailDraft", [](AppState& s) { s.setEmailDraft(EmailDraft{.subject = "Oi"}); },
         &AppState::emailDraftChanged},
        {"pendingAction", [](AppState& s) { s.setPendingAction(ActionPreview{}); },
         &AppState::pendingActionChanged},
        {"errorCount", [](AppState& s) { s.setErrorCount(1); }, &AppState::errorCountChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState s;
        QSignalSpy spy(&s, c.signal);
        c.change(s);
        EXPECT_EQ(spy.count(), 1);
        c.change(s); // the same value again
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST(AppState, PreviewsAndDraftsCompareByEveryField) {
    AppState s;
    const ActionPreview preview{.symbol = "envelope", .title = "Enviar", .editableValue = "a"};
    s.setPendingAction(preview);
    QSignalSpy spy(&s, &AppState::pendingActionChanged);
    // Equal in every field, so no signal.
    s.setPendingAction(preview);
    EXPECT_EQ(spy.count(), 0);
    auto edited = preview;
    edited.editableValue = QStringLiteral("b");
    // One field changed is enough to signal.
    s.setPendingAction(edited);
    EXPECT_EQ(spy.count(), 1);
    // Clearing counts as a change too.
    s.setPendingAction(std::nullopt);
    EXPECT_EQ(spy.count(), 2);

    auto draft = EmailDraft::fromArgs(JSONValue::object({{"to", "a@x.com"}}));
    s.setEmailDraft(draft);
    QSignalSpy draftSpy(&s, &AppState::emailDraftChanged);
    s.setEmailDraft(draft);
    EXPECT_EQ(draftSpy.count(), 0);
    // The same address parsed again is a new recipient (its own id).
    s.setEmailDraft(EmailDraft::fromArgs(JSONValue::object({{"to", "a@x.com"}})));
    EXPECT_EQ(draftSpy.count(), 1);
}

TEST(AppState, PushLevelSmoothsIntoTheRing) {
    AppState s;
    QSignalSpy spy(&s, &AppState::levelsChanged);
    QList<int> sizesSeen;
    QObject::connect(&s, &AppState::levelsChanged,
                     [&] { sizesSeen.append(int(s.levels().size())); });

    // The worked example: 0.5 rising twice, then 0 falling, then a level equal to the newest.
    const float afterSecond = 0.5f * 0.7f + 0.35f * 0.3f;
    struct Step {
        float level;
        float expected;
    };
    // Rising, the result is 0.7 of the level plus 0.3 of the newest: 0.5 × 0.7 = 0.35, then 0.35 +
    // 0.35 × 0.3 = 0.455. Falling to 0 gives 0.455 × 0.78 = 0.3549.
    const Step steps[] = {
        {0.5f, 0.35f},
        {0.5f, 0.455f},
        {0.0f, 0.3549f},
        {afterSecond * 0.78f, afterSecond * 0.78f}, // equal: falling branch, same value
    };
    for (const auto& step : steps) {
        s.pushLevel(step.level);
        ASSERT_EQ(s.levels().size(), 32);
        EXPECT_NEAR(s.levels().last(), step.expected, 1e-6);
    }
    // After four pushes they sit at indices 28 to 31, so the second is at 29.
    EXPECT_EQ(s.levels().at(29), afterSecond); // single-precision arithmetic, bit for bit
    EXPECT_EQ(spy.count(), 8);                 // two per push, values never compared
    // Each push first drops the oldest, leaving 31, then appends, back to 32, signalling after
    // each.
    EXPECT_EQ(sizesSeen, QList<int>({31, 32, 31, 32, 31, 32, 31, 32}));
    // Only four of the 32 places were pushed, so index 0 still holds an initial zero.
    EXPECT_EQ(s.levels().first(), 0.0f);

    // After 32 pushes nothing of the initial zeros is left.
    AppState u;
    for (int i = 0; i < 40; ++i)
        u.pushLevel(1.0f);
    // Index 0 holds the ninth of 40 pushes of 1.0, which rising from 0 is 1 - 0.3^9, about
    // 0.99998.
    EXPECT_GT(u.levels().first(), 0.99f);
}

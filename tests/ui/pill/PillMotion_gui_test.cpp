// The pill's motion as a model: how its shapes move between layouts over time.
#include "ui/kit/motion/Transitions.h"
#include "ui/pill/PillMotion.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// The two capsule rects the morphs run between. The card is wider, taller and higher up than the
// listening capsule.
const QRect kListening(180, 400, 282, 46);
const QRect kCard(110, 260, 420, 186);

// Returns a shown listening layout. The agent drop and the bubble are added only when asked, so a
// test can add or remove them between calls.
PillMotion::Layout listening(bool agentDrop = false, bool bubble = false) {
    PillMotion::Layout l;
    l.group = true;
    l.pill = kListening;
    l.radius = 23;
    l.shadow = 0.22;
    if (agentDrop) l.agentDrop = QRect(132, 403, 40, 40);
    if (bubble) l.bubble = QRect(200, 344, 240, 46);
    return l;
}

PillMotion::Layout card() {
    PillMotion::Layout l;
    l.group = true;
    l.pill = kCard;
    l.radius = 26;
    l.shadow = 0.22;
    return l;
}

// Runs the motion at 60 frames a second for `seconds`.
void run(PillMotion& m, double seconds) {
    // Fixed 1/60 s steps. The floating sum can run one step past or short of `seconds`, so
    // mid-motion checks use loose bounds, never exact values.
    for (double t = 0; t < seconds; t += 1.0 / 60)
        m.advance(1.0 / 60);
}

TEST(PillMotion, TheGroupRisesInAlreadyInShapeAndSinksAwayAsItWas) {
    PillMotion m;
    EXPECT_FALSE(m.frame().group) << "nothing at idle";
    // The second argument asks for animation and the third is the spring used.
    m.setLayout(listening(true), true, Theme::morph());
    PillMotion::Frame f = m.frame();
    ASSERT_TRUE(f.group);
    // An appearing group moves only its pose from liquidAppear(0): the capsule is already at its
    // final rect.
    EXPECT_EQ(f.groupPose, Transitions::liquidAppear(0));
    EXPECT_EQ(f.pill, QRectF(kListening)) << "the capsule does not grow out of nothing";
    ASSERT_TRUE(f.agentDrop);
    EXPECT_TRUE(f.agentDrop->pose.isAtRest()) << "the drops come with the group";
    run(m, 0.15);
    EXPECT_GT(m.frame().groupPose.opacity, 0.3);
    EXPECT_LT(m.frame().groupPose.scale, 1);
    run(m, 2);
    EXPECT_TRUE(m.frame().groupPose.isAtRest());

    // An empty layout hides the group, yet frames keep the last pill and drops while the exit pose
    // runs. group turns false only once it ends.
    m.setLayout({}, true, Theme::morph());
    f = m.frame();
    ASSERT_TRUE(f.group) << "still there on its way out";
    EXPECT_EQ(f.pill, QRectF(kListening));
    EXPECT_TRUE(f.agentDrop) << "everything leaves together";
    run(m, 0.15);
    EXPECT_LT(m.frame().groupPose.opacity, 0.7);
    EXPECT_GT(m.frame().groupPose.offset.y(), 5);
    run(m, 2);
    EXPECT_FALSE(m.frame().group);

    // Coming back while still leaving picks up from where it was.
    m.setLayout(listening(), true, Theme::morph());
    run(m, 0.1);
    m.setLayout({}, true, Theme::morph());
    run(m, 0.05);
    const double opacity = m.frame().groupPose.opacity;
    // Shown again mid-exit, the group continues from its current opacity rather than restarting at
    // liquidAppear(0). So 0.02 s later it is within 0.05 of where it was.
    m.setLayout(listening(), true, Theme::morph());
    run(m, 0.02);
    EXPECT_GT(m.frame().groupPose.opacity, opacity - 0.05);
}

TEST(PillMotion, TheCapsuleMorphsBetweenStagesAndEndsExactlyInPlace) {
    PillMotion m;
    // Without animation the first layout lands at once, so the animated change to the card starts
    // from kListening.
    m.setLayout(listening(), false, Theme::morph());
    m.setLayout(card(), true, Theme::morph());
    EXPECT_EQ(m.frame().pill, QRectF(kListening)) << "it starts where it was";
    run(m, 0.12);
    const PillMotion::Frame mid = m.frame();
    EXPECT_GT(mid.pill.width(), kListening.width() + 20);
    EXPECT_LT(mid.pill.width(), kCard.width());
    // The corner radius blends between 23 and 26 along with the rect.
    EXPECT_GT(mid.radius, 23);
    EXPECT_LT(mid.radius, 26);
    run(m, 3);
    EXPECT_EQ(m.frame().pill, QRectF(kCard));
    EXPECT_EQ(m.frame().radius, 26);
    // advance reports whether more frames are needed.
    EXPECT_FALSE(m.advance(1.0 / 60)) << "at rest it asks for no more frames";

    // A quicker spring when only the text changed: the same way, sooner there.
    PillMotion slow, quick;
    for (auto [motion, spring] :
         {std::pair{&slow, Theme::morph()}, std::pair{&quick, Theme::snappy()}}) {
        motion->setLayout(listening(), false, spring);
        motion->setLayout(card(), true, spring);
        run(*motion, 0.1);
    }
    // The same path on a snappier spring has covered more of the width at 0.1 s.
    EXPECT_GT(quick.frame().pill.width(), slow.frame().pill.width());
}

TEST(PillMotion, DropsAndTheBubbleGrowInAndMeltAway) {
    PillMotion m;
    m.setLayout(listening(), false, Theme::morph());
    m.setLayout(listening(true, true), true, Theme::morph());
    PillMotion::Frame f = m.frame();
    ASSERT_TRUE(f.agentDrop);
    ASSERT_TRUE(f.bubble);
    EXPECT_EQ(f.agentDrop->rect, QRectF(132, 403, 40, 40)) << "it grows where it will be";
    // A new drop sits at its final rect at once and only its pose grows, from scaleFade with 0.3,
    // {0.5, 0.5} and 0.
    EXPECT_EQ(f.agentDrop->pose, Transitions::scaleFade(0.3, {0.5, 0.5}, 0));
    EXPECT_EQ(f.bubble->pose.opacity, 0);
    EXPECT_EQ(f.bubble->pose.blur, Transitions::kBlurReplaceBlur);
    // The bubble begins transparent, blurred and at 0.8 of blurReplace's starting scale.
    EXPECT_DOUBLE_EQ(f.bubble->pose.scale, 0.8 * Transitions::kBlurReplaceScale);
    run(m, 0.2);
    f = m.frame();
    // The bubble comes on the gentler spring, the drop on the stage's.
    EXPECT_GT(f.agentDrop->pose.opacity, f.bubble->pose.opacity);
    run(m, 3);
    EXPECT_TRUE(m.frame().agentDrop->pose.isAtRest());
    EXPECT_TRUE(m.frame().bubble->pose.isAtRest());

    m.setLayout(listening(), true, Theme::morph());
    run(m, 0.1);
    f = m.frame();
    ASSERT_TRUE(f.agentDrop) << "melting away";
    // A removed drop stays at its old rect while it shrinks and fades. The frame drops it only
    // once it comes to rest.
    EXPECT_EQ(f.agentDrop->rect, QRectF(132, 403, 40, 40));
    EXPECT_LT(f.agentDrop->pose.opacity, 1);
    EXPECT_LT(f.agentDrop->pose.scale, 1);
    run(m, 3);
    EXPECT_FALSE(m.frame().agentDrop);
    EXPECT_FALSE(m.frame().bubble);
}

TEST(PillMotion, ContentBlursOutAsTheNextBlursIn) {
    PillMotion m;
    m.setLayout(listening(), false, Theme::morph());
    // With the group showing, replaceContent cross-fades. The new content starts at
    // blurReplace(0), while the old one is kept in `leaving` from blurReplace(1) until it has
    // gone.
    m.replaceContent(true);
    PillMotion::Frame f = m.frame();
    EXPECT_EQ(f.content, Transitions::blurReplace(0));
    ASSERT_TRUE(f.leaving);
    EXPECT_EQ(*f.leaving, Transitions::blurReplace(1));
    run(m, 0.1);
    f = m.frame();
    EXPECT_GT(f.content.opacity, 0);
    ASSERT_TRUE(f.leaving);
    EXPECT_LT(f.leaving->opacity, 1);
    run(m, 3);
    EXPECT_TRUE(m.frame().content.isAtRest());
    EXPECT_FALSE(m.frame().leaving);

    // From idle the new content simply comes with the group.
    PillMotion fresh;
    // With no group yet there is nothing to replace, so there is no `leaving`.
    fresh.replaceContent(true);
    EXPECT_TRUE(fresh.frame().content.isAtRest());
    EXPECT_FALSE(fresh.frame().leaving);
}

TEST(PillMotion, WithoutMotionOrAfterFinishEverythingIsInPlace) {
    PillMotion m;
    m.setLayout(listening(true, true), false, Theme::morph());
    PillMotion::Frame f = m.frame();
    EXPECT_TRUE(f.groupPose.isAtRest());
    EXPECT_EQ(f.pill, QRectF(kListening));
    EXPECT_TRUE(f.bubble && f.bubble->pose.isAtRest());
    m.setLayout(card(), false, Theme::morph());
    f = m.frame();
    EXPECT_EQ(f.pill, QRectF(kCard));
    // Without animation, shapes missing from the new layout vanish at once.
    EXPECT_FALSE(f.bubble) << "gone at once";
    EXPECT_FALSE(f.agentDrop);

    m.setLayout(listening(true), true, Theme::morph());
    m.replaceContent(true);
    run(m, 0.05);
    // finish puts every pose and rect at its target and clears `leaving`.
    m.finish();
    f = m.frame();
    EXPECT_EQ(f.pill, QRectF(kListening));
    EXPECT_TRUE(f.agentDrop && f.agentDrop->pose.isAtRest());
    EXPECT_TRUE(f.content.isAtRest());
    EXPECT_FALSE(f.leaving);
    m.setLayout({}, false, Theme::morph());
    EXPECT_FALSE(m.frame().group);
}

} // namespace

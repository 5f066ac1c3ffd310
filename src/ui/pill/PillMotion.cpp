/*
 * Moves the pill's shapes towards a target Layout with springs and appear transitions, without
 * drawing anything. setLayout either snaps everything into place or picks one of three paths: sink
 * the group, raise it fresh already in its final shape, or morph capsule, radius, shadow and each
 * part towards the new targets. advance steps every value and reports whether any still moves;
 * frame turns the current values into rects and poses for the view. replaceContent restarts the
 * content cross-fade, riseIn replays the group's rise, and finish settles everything in one step.
 */
#include "ui/pill/PillMotion.h"

#include "ui/kit/motion/Transitions.h"
#include "ui/kit/tokens/Theme.h"

#include <algorithm>

namespace nolvea {

namespace {
constexpr double kBubbleFrom = 0.8;
constexpr double kDropFrom = 0.3;
} // namespace

// All four edges jump together; aim gives them one spec, so x, y, width and height move on their
// own springs with the same feel.
void PillMotion::Box::jump(const QRectF& r) {
    x.jump(r.x());
    y.jump(r.y());
    w.jump(r.width());
    h.jump(r.height());
}

void PillMotion::Box::aim(const QRectF& r, const SpringSpec& spec) {
    x.retarget(r.x(), spec);
    y.retarget(r.y(), spec);
    w.retarget(r.width(), spec);
    h.retarget(r.height(), spec);
}

// Each advance call comes before the ||, so no spring is skipped by short-circuiting once one
// reports motion.
bool PillMotion::Box::advance(double seconds) {
    bool moving = x.advance(seconds);
    moving = y.advance(seconds) || moving;
    moving = w.advance(seconds) || moving;
    return h.advance(seconds) || moving;
}

QRectF PillMotion::Box::value() const {
    return QRectF(x.value(), y.value(), w.value(), h.value());
}

void PillMotion::aimPart(Part& part, const std::optional<QRect>& target, const SpringSpec& appear,
                         const SpringSpec& move) {
    // Only an appearing part starts to leave; one already leaving keeps its fade.
    if (!target) {
        // It melts away where it is.
        if (part.shown.isAppearing()) part.shown.disappear(appear);
        return;
    }
    // The box jumps to the target first so a part that was gone does not slide in from a stale
    // place.
    if (!part.shown.isPresent()) {
        // It grows in place, out of the glass beside it.
        part.box.jump(*target);
        part.shown.appear(appear);
        return;
    }
    // A present part moves to its new box; one that was melting away turns back and appears again.
    part.box.aim(*target, move);
    if (!part.shown.isAppearing()) part.shown.appear(appear);
}

void PillMotion::setLayout(const Layout& layout, bool animated, const SpringSpec& resize) {
    // The old layout is kept because the animated path checks whether the group was shown before.
    const Layout previous = m_layout;
    m_layout = layout;
    // Snapping: shapes are set only when the group is present, and content is shown with no
    // leaving pose.
    if (!animated) {
        // Nothing moves: what is gone is gone at once.
        m_group.jump(layout.group);
        if (layout.group) {
            m_pill.jump(layout.pill);
            m_radius.jump(layout.radius);
            m_shadow.jump(layout.shadow);
            for (auto [part, target] :
                 {std::pair{&m_bubble, layout.bubble}, std::pair{&m_agentDrop, layout.agentDrop},
                  std::pair{&m_lockDrop, layout.lockDrop}}) {
                part->shown.jump(target.has_value());
                if (target) part->box.jump(*target);
            }
        }
        m_content.jump(true);
        m_leaving.jump(false);
        return;
    }
    const SpringSpec& morph = Theme::morph();
    // Pill, radius and parts are left untouched, so the group fades in the shape it had.
    if (!layout.group) {
        // The group sinks away as it last was.
        if (m_group.isAppearing()) m_group.disappear(morph);
        return;
    }
    // fresh holds only when the group is fully absent; a group still sinking from an idle layout
    // reappears and falls through, so its shapes move from where they were.
    if (!m_group.isPresent() || !previous.group) {
        // The group rises in already in its shape; only the group as a whole moves.
        const bool fresh = !m_group.isPresent();
        m_group.appear(morph);
        if (fresh) {
            m_pill.jump(layout.pill);
            m_radius.jump(layout.radius);
            m_shadow.jump(layout.shadow);
            for (auto [part, target] :
                 {std::pair{&m_bubble, layout.bubble}, std::pair{&m_agentDrop, layout.agentDrop},
                  std::pair{&m_lockDrop, layout.lockDrop}}) {
                part->shown.jump(target.has_value());
                if (target) part->box.jump(*target);
            }
            return;
        }
    }
    // The capsule uses the caller's resize spring; the bubble appears gently but moves snappily;
    // the drops use morph for both.
    m_pill.aim(layout.pill, resize);
    m_radius.retarget(layout.radius, morph);
    m_shadow.retarget(layout.shadow, morph);
    aimPart(m_bubble, layout.bubble, Theme::gentle(), Theme::snappy());
    aimPart(m_agentDrop, layout.agentDrop, morph, morph);
    aimPart(m_lockDrop, layout.lockDrop, morph, morph);
}

void PillMotion::riseIn() {
    // Replays only while the group is appearing: it jumps to absent and appears again, so the rise
    // starts from zero.
    if (!m_group.isAppearing()) return;
    m_group.jump(false);
    m_group.appear(Theme::morph());
}

void PillMotion::replaceContent(bool animated) {
    // Without animation or a visible group, the new content stands at once and nothing leaves.
    if (!animated || !m_group.isPresent()) {
        m_content.jump(true);
        m_leaving.jump(false);
        return;
    }
    // The old content leaves from wherever it had got to; one leaving at a time is enough.
    m_leaving.jump(true);
    m_leaving.disappear(Theme::morph());
    m_content.jump(false);
    m_content.appear(Theme::morph());
}

// As in Box::advance, every value is stepped; only the result is combined.
bool PillMotion::advance(double seconds) {
    bool moving = m_group.advance(seconds);
    moving = m_pill.advance(seconds) || moving;
    moving = m_radius.advance(seconds) || moving;
    moving = m_shadow.advance(seconds) || moving;
    for (Part* part : {&m_bubble, &m_agentDrop, &m_lockDrop}) {
        moving = part->shown.advance(seconds) || moving;
        moving = part->box.advance(seconds) || moving;
    }
    moving = m_content.advance(seconds) || moving;
    return m_leaving.advance(seconds) || moving;
}

// One 1e6-second step carries every spring and transition to its target.
void PillMotion::finish() {
    advance(1e6);
}

PillMotion::Frame PillMotion::frame() const {
    Frame f;
    // With no group, the frame carries only group = false and its defaults.
    f.group = m_group.isPresent();
    if (!f.group) return f;
    f.groupPose = Transitions::liquidAppear(m_group.progress());
    f.pill = m_pill.value();
    f.radius = m_radius.value();
    // The shadow is an opacity, so it is held to 0..1 even when its spring strays outside.
    f.shadow = std::clamp(m_shadow.value(), 0.0, 1.0);
    auto shape = [](const Part& part, auto pose) -> std::optional<Shape> {
        if (!part.shown.isPresent()) return std::nullopt;
        return Shape{part.box.value(), pose(part.shown.progress())};
    };
    f.bubble = shape(m_bubble, [](double p) {
        // Blurred in, and grown from a little smaller about its bottom edge.
        Pose grow;
        // The bubble scales from 0.8 to 1: p = 0 gives 0.8, p = 0.5 gives 0.9, p = 1 gives 1,
        // about its bottom centre.
        grow.scale = kBubbleFrom + (1 - kBubbleFrom) * p;
        grow.anchor = QPointF(0.5, 1);
        return grow.then(Transitions::blurReplace(p));
    });
    f.agentDrop = shape(m_agentDrop, [](double p) {
        // Each drop grows from 0.3 of its size about its centre while fading in.
        return Transitions::scaleFade(kDropFrom, {0.5, 0.5}, p);
    });
    f.lockDrop = shape(m_lockDrop, [](double p) {
        return Transitions::scaleFade(kDropFrom, {0.5, 0.5}, p);
    });
    f.content = Transitions::blurReplace(m_content.progress());
    // A leaving pose exists only while the replaced content is still fading out.
    if (m_leaving.isPresent()) f.leaving = Transitions::blurReplace(m_leaving.progress());
    return f;
}

} // namespace nolvea

/*
 * Feeds the watcher from its own repeating timer until the first verdict that is not `listen`.
 * Each level is judged against a floor taken as the lowest level seen during calibration.
 */
#include "speech/SilenceWatcher.h"

#include <algorithm>

namespace nolvea {

SilenceWatcher::SilenceWatcher(Clock& clock, std::function<float()> level,
                               std::function<void(Verdict)> decided) {
    const Clock::Duration started = clock.uptime();
    m_timer = clock.schedule(
        tick, true,
        [this, &clock, started, level = std::move(level), decided = std::move(decided)] {
            const Verdict verdict = feed(clock.uptime() - started, level());
            if (verdict == Verdict::listen) return;
            m_timer->stop();
            // Copied: `decided` may destroy this watcher and with it this callback.
            const auto tell = decided;
            tell(verdict);
        });
}

SilenceWatcher::~SilenceWatcher() = default;

SilenceWatcher::Verdict SilenceWatcher::feed(Clock::Duration elapsed, float level) {
    // The floor starts at 1.0, so the first calibration tick sets it, and later ticks can only
    // lower it.
    if (elapsed <= calibration) {
        m_floor = std::min(m_floor, level);
        return Verdict::listen;
    }
    // The cap keeps the threshold reachable: with a floor of 0.9, min(1.05, 0.95) = 0.95.
    if (level > std::min(m_floor + margin, 0.95f)) {
        m_heard = true;
        m_lastLoud = elapsed;
    }
    // With the last loud tick at 3000, the watcher stops at 4600; the cap of 60000 also stops
    // speech that never pauses.
    if (m_heard)
        return elapsed - m_lastLoud >= silence || elapsed >= cap ? Verdict::stop : Verdict::listen;
    // With nothing heard, it cancels at 8000.
    return elapsed >= noSpeech || elapsed >= cap ? Verdict::cancel : Verdict::listen;
}

} // namespace nolvea

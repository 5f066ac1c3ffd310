#pragma once

#include "support/Clock.h"

#include <functional>
#include <memory>

namespace nolvea {

// Decides when follow-up listening has heard its reply: once the person spoke and then fell
// silent, or when nothing was said at all. Loudness is judged against the quietest level of
// the first moments, so a noisy room does not count as speech. Fed one level a tick, by hand
// or by its own timer.
class SilenceWatcher {
public:
    static constexpr Clock::Duration tick{100};
    // How long it measures the quiet floor, how long a pause ends the reply, how long it
    // waits for a first word, and its cap.
    static constexpr Clock::Duration calibration{400}, silence{1600}, noSpeech{8000}, cap{60'000};
    // How far above the floor a level counts as speech.
    static constexpr float margin = 0.15f;

    enum class Verdict { listen, stop, cancel };

    // Fed by hand through `feed`.
    SilenceWatcher() = default;
    // Reads `level` every tick from now on and tells `decided` the first verdict that is not
    // `listen`, once; then it stops. Destroying it stops it too (also from within `decided`).
    SilenceWatcher(Clock& clock, std::function<float()> level,
                   std::function<void(Verdict)> decided);
    ~SilenceWatcher();
    SilenceWatcher(const SilenceWatcher&) = delete;
    SilenceWatcher& operator=(const SilenceWatcher&) = delete;

    // `elapsed`: time since listening began; `level`: the latest level, 0 to 1.
    Verdict feed(Clock::Duration elapsed, float level);

    bool heardSpeech() const { return m_heard; }

private:
    float m_floor = 1.0f;
    bool m_heard = false;
    Clock::Duration m_lastLoud{0};
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace nolvea

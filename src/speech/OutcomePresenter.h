#pragma once

#include "audio/Sounds.h"
#include "core/AppState.h"
#include "core/VoiceMode.h"
#include "speech/VoiceOutcome.h"
#include "support/Clock.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace nolvea {

class CuePlayer;

// Shows how an interaction ended (its line, its stage, its sound) and takes the stage back to
// idle after a while: longer after an agent's action than after a dictation, longest after an
// error, as long as its words take to read. A held error stays until the person dismisses it.
// Main thread.
class OutcomePresenter {
public:
    static constexpr Clock::Duration dictationSuccessDelay{900};
    static constexpr Clock::Duration agentSuccessDelay{2200};
    static constexpr Clock::Duration errorDelay{2600}; // the least an error shows
    static constexpr Clock::Duration errorLongest{25000};
    static constexpr Clock::Duration cancelDelay{700};

    // What an outcome shows.
    struct Presentation {
        AppState::Stage stage;
        QString status;
        Sounds::Cue cue;
        std::optional<Clock::Duration> delay; // until idle; none while it waits to be dismissed
        bool countsAsError;
    };
    static Presentation of(const VoiceOutcome& outcome, VoiceMode mode);
    // How a dictation ends whose recording `cutBy` broke off, with `heard` the outcome of the
    // words heard before: what failed comes first (the person spoke on after it, and that was
    // not heard), then where those words went, never merely how many there were.
    static VoiceOutcome cutShort(const QString& cutBy, const VoiceOutcome& heard);
    // How a request that threw `e` ends: cancelled when it was (`cancelled`, or `e` says so),
    // else an error saying what failed, held until read when it was an approved action's.
    static VoiceOutcome failure(const std::exception& e, bool cancelled);
    // How long an error shows: long enough to read it.
    static Clock::Duration errorShown(const QString& text);

    OutcomePresenter(AppState& state, Clock& clock, CuePlayer& cues);
    ~OutcomePresenter();

    // Shows `outcome` for the state's mode; the stage goes idle after its delay.
    void present(const VoiceOutcome& outcome);
    // A pending return to idle acts no more (another stage takes over).
    void cancelReturn();
    // The person is done with the error shown: the stage goes idle now.
    void dismiss();

private:
    AppState& m_state;
    Clock& m_clock;
    CuePlayer& m_cues;
    std::unique_ptr<ClockTimer> m_return;
};

} // namespace nolvea

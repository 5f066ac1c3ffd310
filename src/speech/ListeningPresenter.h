#pragma once

#include "support/Clock.h"

#include <QString>

namespace nolvea {

class AppState;
class CuePlayer;
class ListeningSession;

// Shows what a listening hears and says of itself while it goes: its levels, the words heard
// so far, its own status line (its speech model on its way, with how far it got) while it
// listens and while its words are transcribed, never over what comes after; and
// "Transcrevendo…" once the words wait for nothing else. The listening is announced (its time
// and its start cue) once the microphone hears: a person starts talking at the cue, and a busy
// machine opens the device a while after the press. It takes the session's level, partial,
// status and hearing callbacks; the session is ended before the presenter goes. Main thread.
class ListeningPresenter {
public:
    ListeningPresenter(AppState& state, ListeningSession& listening, Clock& clock, CuePlayer& cues);

    // A new listening starts with no words, no line and no level.
    void clear();
    // The listening stopped and its words are on their way to the text.
    void processingBegan();

private:
    void statusChanged(const QString& text);

    AppState& m_state;
    const ListeningSession& m_listening;
};

} // namespace nolvea

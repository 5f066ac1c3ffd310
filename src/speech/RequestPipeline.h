#pragma once

#include "core/VoiceMode.h"
#include "speech/VoiceOutcome.h"
#include "support/CancelToken.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace nolvea {

class AgentTurn;
class AgentUI;
class AppSettings;
class AppState;
class Dictation;
class FrontCapture;
class ListeningSession;

// What a request does once it was heard or typed: the transcript of the recording, the front
// application's context made whole, then the dictation or the agent's turn. Which stage
// follows is the caller's. Main thread.
class RequestPipeline {
public:
    // How a request ended: an outcome to show, or else the agent's answer.
    struct End {
        std::optional<VoiceOutcome> outcome;
        QString answer;
    };

    // Each part outlives the pipeline.
    RequestPipeline(AppState& state, AppSettings& settings, ListeningSession& listening,
                    FrontCapture& front, Dictation& dictation, AgentTurn& turn, AgentUI& host);
    ~RequestPipeline();

    // The recording just stopped, for `mode`. Throws what a step throws, and `Cancelled` once
    // `token` fired at one of its waits or the pipeline went.
    QCoro::Task<End> spoken(VoiceMode mode, CancelToken token);
    // A typed request for the agent; throws as `spoken` does.
    QCoro::Task<End> typed(QString text, CancelToken token);

private:
    QCoro::Task<End> ask(QString request, CancelToken token);

    AppState& m_state;
    AppSettings& m_settings;
    ListeningSession& m_listening;
    FrontCapture& m_front;
    Dictation& m_dictation;
    AgentTurn& m_turn;
    AgentUI& m_host;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nolvea

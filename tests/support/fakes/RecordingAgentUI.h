#pragma once

#include "agent/AgentUI.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace nolvea::test {

// The agent's front end, recording what it was told and answering confirmations from a queue
// (approve when the queue is empty).
class RecordingAgentUI : public AgentUI {
public:
    QStringList events;
    QList<ActionPreview> previews;
    QList<Confirmation> answers;
    std::function<void()> onConfirm;

    void agentProgress(const QString& text) override { events << "progress " + text; }
    void agentTool(const QString& symbol) override { events << "tool " + symbol; }
    QCoro::Task<Confirmation> agentConfirm(ActionPreview preview) override {
        events << "confirm " + preview.title;
        previews << preview;
        if (onConfirm) onConfirm();
        co_return answers.isEmpty() ? Confirmation{Confirmation::Choice::approve}
                                    : answers.takeFirst();
    }
};

} // namespace nolvea::test

#pragma once

#include "agent/AgentTool.h"
#include "ai/LLMClient.h"
#include "system/ScreenContext.h"

#include <vector>

namespace nolvea {

// The agent's model and the tools it may call.
class AgentBackend {
public:
    virtual ~AgentBackend() = default;

    // Wakes the model while the person still speaks.
    virtual void warm() = 0;
    virtual LLMClient client() = 0;
    // The tools for a request made over `context`.
    virtual std::vector<AgentTool> tools(const ScreenContext& context) = 0;
};

} // namespace nolvea

#pragma once

#include "speech/AgentBackend.h"

namespace nolvea {

class Warmup;

// The agent over the model the settings name, with every tool this computer offers.
class ModelAgentBackend final : public AgentBackend {
public:
    explicit ModelAgentBackend(Warmup& warmup)
        : m_warmup(warmup) {}

    void warm() override;
    LLMClient client() override;
    std::vector<AgentTool> tools(const ScreenContext& context) override;

private:
    Warmup& m_warmup;
};

} // namespace nolvea

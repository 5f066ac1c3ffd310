/*
 * Backs the agent with the settings' model. Warming goes to the shared Warmup, and each client is
 * built anew from settings.
 */
#include "app/ModelAgentBackend.h"

#include "agent/Agent.h"
#include "ai/Warmup.h"

namespace nolvea {

void ModelAgentBackend::warm() {
    m_warmup.agent();
}

LLMClient ModelAgentBackend::client() {
    return LLMClient::fromSettings();
}

std::vector<AgentTool> ModelAgentBackend::tools(const ScreenContext& context) {
    return Agent::availableTools(context);
}

} // namespace nolvea

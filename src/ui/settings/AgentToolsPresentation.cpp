/*
 * Prepares the data for the agent tools card: the current tool list (built-in tools first, then
 * those from MCP), the tools grouped by their group name, and the confirmation badge.
 */
#include "ui/settings/AgentToolsPresentation.h"

#include "agent/MCPAgentTools.h"
#include "agent/NativeTools.h"
#include "mcp/MCPManager.h"
#include "system/ScreenContext.h"

#include <map>

namespace nolvea::AgentToolsPresentation {

// The map records each group's index in `out`. try_emplace inserts only on a name's first
// appearance, using the current size as the new index. So tools in groups A, B, A give [A: t1,
// t3], [B: t2].
std::vector<Group> groups(const std::vector<AgentTool>& tools) {
    std::vector<Group> out;
    std::map<QString, size_t> index;
    for (const AgentTool& tool : tools) {
        auto [it, fresh] = index.try_emplace(tool.group, out.size());
        if (fresh) out.push_back({tool.group, {}});
        out[it->second].tools.push_back(tool);
    }
    return out;
}

std::vector<AgentTool> currentTools(MCPManager& manager) {
    std::vector<AgentTool> tools = NativeTools::all(ScreenContext::empty());
    for (AgentTool& t : mcpAgentTools(manager))
        tools.push_back(std::move(t));
    return tools;
}

QString badge(const AgentTool& tool) {
    // Only action tools get the badge.
    return tool.kind == AgentTool::Kind::action ? QStringLiteral("pede confirmação") : QString();
}

} // namespace nolvea::AgentToolsPresentation

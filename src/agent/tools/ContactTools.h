#pragma once

#include "agent/AgentTool.h"

// Looking people up in the person's contacts, and texts sent through their phone.
namespace nolvea::ContactTools {

inline constexpr int kContactLimit = 5;

const AgentTool& findContact();
const AgentTool& sendMessage();

} // namespace nolvea::ContactTools

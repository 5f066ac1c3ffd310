#pragma once

#include <QWidget>

namespace nolvea {

class AppSettings;
class MCPManager;
class Speaker;
class TTSServer;

// The "Agente" pane: agent mode and confirmations, then the voice card and the tools.
class AgentSettings : public QWidget {
    Q_OBJECT

public:
    AgentSettings(AppSettings& settings, TTSServer& tts, Speaker& speaker, MCPManager& manager,
                  QWidget* parent = nullptr);
};

} // namespace nolvea

/*
 * Turns an MCP server's state and tool count into the short Portuguese status lines shown under a
 * server's name and in the Google card's header.
 */
#include "ui/settings/IntegrationsPresentation.h"

namespace nolvea::IntegrationsPresentation {

QString stateText(const MCPManager::Server& server) {
    using Kind = MCPManager::ServerState::Kind;
    switch (server.state.kind) {
    case Kind::running:
        // Exactly one tool gets the singular form; any other count, zero included, uses the plural
        // with the number.
        return server.tools.size() == 1
                   ? QStringLiteral("Rodando · 1 ferramenta")
                   : QStringLiteral("Rodando · %1 ferramentas").arg(server.tools.size());
    case Kind::starting:
        return QStringLiteral("Iniciando…");
    case Kind::disabled:
        return QStringLiteral("Desligado");
    case Kind::failed:
        // A failed server leaves the switch and reaches the line below, which appends the server's
        // own message after "Falhou: ".
        break;
    }
    return QStringLiteral("Falhou: ") + server.state.message;
}

QString googleHeader(const MCPManager::Server& server) {
    // Only a running server shows its tool count, always with the plural word; any other state
    // reads "Google configurado".
    if (server.state.kind == MCPManager::ServerState::Kind::running)
        return QStringLiteral("Google conectado · ") + QString::number(server.tools.size()) +
               QStringLiteral(" ferramentas");
    return QStringLiteral("Google configurado");
}

} // namespace nolvea::IntegrationsPresentation

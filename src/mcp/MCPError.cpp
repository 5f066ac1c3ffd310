/*
 * Turns each MCPError kind and its payload into the Portuguese sentence shown to the person. For a
 * command that is not installed, a terminal command is added for the launchers servers usually run
 * through, chosen by the command's file name.
 */
#include "mcp/MCPError.h"

#include <QFileInfo>

namespace nolvea {

namespace {

// How a person on Debian gets the launchers that servers are usually started through.
QString installHint(const QString& command) {
    // Only the file name counts, so "/usr/bin/npx" and "npx" get the same hint; any other program
    // gets none.
    const QString program = QFileInfo(command).fileName();
    if (program == QLatin1String("uvx") || program == QLatin1String("uv"))
        return QStringLiteral("sudo apt install pipx && pipx install uv");
    if (program == QLatin1String("npx") || program == QLatin1String("npm") ||
        program == QLatin1String("node"))
        return QStringLiteral("sudo apt install npm");
    return {};
}

} // namespace

// server and protocol show their payload unchanged; notRunning, and any value the switch does not
// return for, ends at the default sentence below.
QString MCPError::message() const {
    switch (m_kind) {
    case Kind::timeout:
        return QStringLiteral("Servidor MCP não respondeu (%1).").arg(m_payload);
    case Kind::server:
    case Kind::protocol:
        return m_payload;
    case Kind::launch:
        return QStringLiteral("Não foi possível iniciar: ") + m_payload;
    case Kind::invalidConfig:
        return QStringLiteral("mcp.json inválido: ") + m_payload;
    case Kind::unsaved:
        return QStringLiteral("Não foi possível salvar mcp.json.");
    case Kind::notInstalled: {
        // Example: payload "uvx" gives "uvx não está instalado: no Terminal, sudo apt install pipx
        // && pipx install uv".
        const QString missing = QStringLiteral("%1 não está instalado").arg(m_payload);
        const QString hint = installHint(m_payload);
        return hint.isEmpty() ? missing : missing + QStringLiteral(": no Terminal, ") + hint;
    }
    case Kind::exited:
        return QStringLiteral("Servidor MCP parou de rodar.");
    case Kind::notRunning:
        break;
    }
    return QStringLiteral("Servidor MCP não está rodando.");
}

} // namespace nolvea

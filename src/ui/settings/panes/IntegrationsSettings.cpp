/*
 * Builds the integrations pane: reload and open-config buttons, a label for errors opening the
 * config, a card of MCP servers, a label for config errors, and the Google setup card. The server
 * card is emptied and refilled from the manager's state on each of three manager signals, at
 * construction, and after a tool list is expanded or collapsed. m_expanded remembers by server
 * name which tool lists are open, so expansion survives each rebuild. Server switches only write
 * the disabled flag through the manager.
 */
#include "ui/settings/panes/IntegrationsSettings.h"

#include "mcp/MCPManager.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/kit/widgets/SettingsSwitch.h"
#include "ui/kit/widgets/SettingsText.h"
#include "ui/kit/widgets/SiteButton.h"
#include "ui/settings/GoogleSetupCard.h"
#include "ui/settings/IntegrationsPresentation.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace nolvea {

IntegrationsSettings::IntegrationsSettings(MCPManager& manager, GoogleConnect& google,
                                           QWidget* parent)
    : QWidget(parent)
    , m_manager(manager) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);

    auto* actions = new QWidget;
    auto* ah = new QHBoxLayout(actions);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->setSpacing(8);
    auto* reload = SiteButton::small(QStringLiteral("Recarregar"));
    // Only asks the manager to reload; the pane itself is redrawn only through the manager signals
    // connected below.
    connect(reload, &QAbstractButton::clicked, this, [this] { m_manager.reload(); });
    auto* open = SiteButton::small(QStringLiteral("Abrir mcp.json"));
    connect(open, &QAbstractButton::clicked, this, &IntegrationsSettings::openConfig);
    ah->addWidget(reload);
    ah->addWidget(open);
    ah->addStretch(1);
    stack->addWidget(actions);
    // Stays hidden until openConfig reports a failure. m_configError's visibility is set by
    // rebuild instead.
    m_openError = SettingsText::label({}, SettingsText::systemFont(12), Brand::erro());
    m_openError->setAccessibleName(QStringLiteral("Erro ao abrir o mcp.json"));
    m_openError->setWordWrap(true);
    m_openError->hide();
    stack->addWidget(m_openError);

    m_servers = new SettingsCard(QStringLiteral("Servidores MCP"),
                                 QStringLiteral("Os servidores e suas ferramentas vêm do arquivo "
                                                "mcp.json; o agente usa as ferramentas dos que "
                                                "estão rodando."));
    stack->addWidget(m_servers);
    m_configError = SettingsText::label({}, SettingsText::systemFont(12), Brand::erro());
    m_configError->setAccessibleName(QStringLiteral("Erro do mcp.json"));
    stack->addWidget(m_configError);
    stack->addWidget(new GoogleSetupCard(manager, google));

    // All three signals lead to the same full rebuild, not to a partial update.
    connect(&manager, &MCPManager::serversChanged, this, &IntegrationsSettings::rebuild);
    connect(&manager, &MCPManager::configErrorChanged, this, &IntegrationsSettings::rebuild);
    connect(&manager, &MCPManager::toolsChanged, this, &IntegrationsSettings::rebuild);
    // Fills the card and the config error label before any signal arrives.
    rebuild();
}

void IntegrationsSettings::openConfig() {
    // With no file to open there is nothing to show but why.
    const auto error = m_manager.ensureConfigExists();
    // On success the text is cleared and the label hidden, so an earlier failure message does not
    // linger. The file then opens in the system's handler through a local-file URL.
    m_openError->setText(error ? error->message() : QString());
    m_openError->setVisible(error.has_value());
    if (!error) QDesktopServices::openUrl(QUrl::fromLocalFile(m_manager.configPath()));
}

void IntegrationsSettings::rebuild() {
    QLayout* content = m_servers->contentLayout();
    // takeAt(0) until it returns null empties the layout. hide takes each widget out of view at
    // once, and deleteLater holds off the deletion until control is back in the event loop.
    while (QLayoutItem* item = content->takeAt(0)) {
        // The switch or button pressed may be among them.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto& error = m_manager.configError();
    m_configError->setText(error ? error->message() : QString());
    m_configError->setVisible(error.has_value());

    const auto& servers = m_manager.servers();
    // With no servers the card gets only this placeholder and no dividers.
    if (servers.empty()) {
        m_servers->add(SettingsText::label(QStringLiteral("Nenhum servidor no mcp.json."),
                                           SettingsText::systemFont(12), Brand::suave()));
        return;
    }
    // Dividers go only between rows (i + 1 < size), so three servers get two. An expanded server's
    // tool list sits directly under its own row, before the divider.
    for (size_t i = 0; i < servers.size(); ++i) {
        const auto& server = servers[i];
        m_servers->add(serverRow(server));
        if (m_expanded.contains(server.name)) m_servers->add(toolList(server));
        if (i + 1 < servers.size()) m_servers->addDivider();
    }
}

// A server's name and state, with its tools' disclosure and its switch.
QWidget* IntegrationsSettings::serverRow(const MCPManager::Server& server) {
    // Copied so the lambdas below hold their own QString and do not refer into `server`, which
    // they outlive.
    const QString name = server.name;
    auto* controls = new QWidget;
    auto* ch = new QHBoxLayout(controls);
    ch->setContentsMargins(0, 0, 0, 0);
    ch->setSpacing(8);
    // The disclosure button is shown only for a server with tools.
    if (!server.tools.empty()) {
        const bool open = m_expanded.contains(name);
        auto* more = SiteButton::small(open ? QStringLiteral("Ocultar ferramentas")
                                            : QStringLiteral("Ver ferramentas"),
                                       SiteKit::Kind::quiet);
        more->setAccessibleDescription(name);
        connect(more, &QAbstractButton::clicked, this, [this, name] {
            // QSet::remove returns whether the name was there, so one click toggles: for a
            // collapsed server, remove returns false and the name is inserted.
            if (!m_expanded.remove(name)) m_expanded.insert(name);
            rebuild();
        });
        ch->addWidget(more);
    }
    auto* on = new SettingsSwitch;
    // Checked means not disabled; a toggle writes the inverse to the manager.
    on->setChecked(!server.config.isDisabled());
    on->setAccessibleName(QStringLiteral("Ligar ") + name);
    connect(on, &SettingsSwitch::toggled, this,
            [this, name](bool enabled) { m_manager.setDisabled(name, !enabled); });
    ch->addWidget(on);
    auto* row = new SettingRow(name, IntegrationsPresentation::stateText(server), controls);
    // A failed server's detail text is recoloured through its palette's WindowText.
    if (server.state.kind == MCPManager::ServerState::Kind::failed) {
        QPalette p = row->detailLabel()->palette();
        p.setColor(QPalette::WindowText, Brand::erro());
        row->detailLabel()->setPalette(p);
    }
    return row;
}

// A server's tools, each with its description, indented under its row.
QWidget* IntegrationsSettings::toolList(const MCPManager::Server& server) {
    auto* list = new QWidget;
    auto* lv = new QVBoxLayout(list);
    // The 12 px left margin indents the list under its row. A tool with an empty description gets
    // only its name label.
    lv->setContentsMargins(12, 0, 0, 0);
    lv->setSpacing(6);
    for (const auto& tool : server.tools) {
        auto* t = SettingsText::label(
            tool.name, SettingsText::systemFont(12, QFont::DemiBold, true), Brand::tinta());
        t->setAccessibleName(tool.name);
        lv->addWidget(t);
        if (!tool.description.isEmpty())
            lv->addWidget(SettingsText::label(tool.description, SettingsText::systemFont(11),
                                              Brand::suave()));
    }
    return list;
}

} // namespace nolvea

/*
 * Keeps the MCP servers in step with the config file. Every change to the file ends in reload().
 * reload() stops the old clients, writes a default file when none exists, reads the file, lists
 * one Server per entry and starts each enabled one in a detached coroutine. m_clients is the
 * generation mark: a start or an end notice only touches m_servers while its client is still the
 * one stored under its name. Each change of the tool list goes through announceTools(), which also
 * warms the shared manager's agent again.
 */
#include "mcp/MCPManager.h"

#include "ai/Warmup.h"
#include "core/AppPaths.h"
#include "mcp/LauncherFailure.h"
#include "mcp/MCPError.h"
#include "support/AtomicFile.h"
#include "support/Detached.h"
#include "support/Error.h"
#include "support/OwnFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimeZone>

#include <algorithm>

namespace nolvea {

namespace {

// The failure and the server's last words on standard error, when it left any.
QString failureText(const QString& error, const MCPClient& client) {
    // Joins the error and the server's last words with " — ". For example, "tempo esgotado" and
    // words "x" give "tempo esgotado — x". When either part is empty it is left out, and when both
    // are empty the result is an empty string.
    const QString words =
        LauncherFailure::lastWords(client.command(), client.args(), client.stderrTail());
    QStringList parts;
    if (!error.isEmpty()) parts << error;
    if (!words.isEmpty()) parts << words;
    return parts.join(QStringLiteral(" — "));
}

} // namespace

MCPManager::MCPManager(QString configPath, QObject* parent)
    : QObject(parent)
    , m_configPath(std::move(configPath)) {
    // What a write cut short left beside it goes; nothing writes it yet.
    AtomicFile::removeLeftovers(m_configPath);
}

MCPManager::~MCPManager() {
    stopAll();
}

// The QPointer is leaked on purpose so that it outlives static destruction. If the manager it
// points to is destroyed, the next call builds a fresh one on the same file.
MCPManager& MCPManager::shared() {
    // Never destroyed: the last steps end its servers after static destructors may have run.
    static auto& instance = *new QPointer<MCPManager>;
    if (!instance)
        instance = new MCPManager(AppPaths::file(QStringLiteral("mcp.json")),
                                  QCoreApplication::instance());
    return *instance;
}

// Linear search that returns the first entry with that name, or null when there is none.
const MCPManager::Server* MCPManager::server(const QString& name) const {
    for (const Server& s : m_servers)
        if (s.name == name) return &s;
    return nullptr;
}

MCPManager::Server* MCPManager::findServer(const QString& name) {
    for (Server& s : m_servers)
        if (s.name == name) return &s;
    return nullptr;
}

std::shared_ptr<MCPClient> MCPManager::client(const QString& name) const {
    auto it = m_clients.find(name);
    return it == m_clients.end() ? nullptr : it->second;
}

void MCPManager::setConfigError(std::optional<MCPError> error) {
    // Emits configErrorChanged only on a real change, so a reload that finds the same error stays
    // quiet.
    if (m_configError == error) return;
    m_configError = std::move(error);
    Q_EMIT configErrorChanged();
}

// ---------------------------------------------------------------------------------------------
// The file

std::optional<FileWriteError> MCPManager::ensureConfigExists() {
    // Only checks whether a file exists. A file that exists but is broken is never replaced here.
    if (QFile::exists(m_configPath)) return std::nullopt;
    const QByteArray text =
        MCPConfigFile::defaultText(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    return AtomicFile::write(m_configPath, text, AtomicFile::Access::Private);
}

std::variant<MCPConfigFile, MCPError> MCPManager::readConfig() const {
    // Never waits on what stands at the path; what is no file of ours goes aside, and the
    // next reload starts a fresh one.
    const OwnFileRead read = readOwnFile(m_configPath, kMaxConfigBytes);
    // Read bytes are decoded, and a missing or unreadable file becomes an error. Something that is
    // not a file, or a file over kMaxConfigBytes, falls through to being moved aside.
    switch (read.outcome) {
    case OwnFileRead::Outcome::read:
        return MCPConfigFile::decode(read.bytes);
    case OwnFileRead::Outcome::missing:
        return MCPError::invalidConfig(QStringLiteral("o arquivo não existe."));
    case OwnFileRead::Outcome::unreadable:
        return MCPError::invalidConfig(QStringLiteral("não foi possível ler o arquivo."));
    case OwnFileRead::Outcome::notAFile:
    case OwnFileRead::Outcome::tooLarge:
        break;
    }
    // An empty aside path drops the " em …" part, so the text reads "<reason>; posto de lado.".
    const QString aside = setOwnFileAside(m_configPath);
    return MCPError::invalidConfig(
        QStringLiteral("%1; posto de lado%2.")
            .arg(read.reason(), aside.isEmpty() ? QString() : QStringLiteral(" em ") + aside));
}

std::optional<MCPError> MCPManager::save(const MCPConfigFile& file) {
    std::optional<MCPError> failure;
    // AtomicFile::write gives a value only when the write failed.
    if (AtomicFile::write(m_configPath, file.encode(), AtomicFile::Access::Private))
        failure = MCPError::unsaved();
    // reload() first clears the config error and then sets its own. The unsaved error is shown
    // only when reload found nothing wrong, for example when the old file is still readable.
    reload();
    if (failure && !m_configError) setConfigError(failure);
    return failure;
}

std::optional<MCPError> MCPManager::setServer(const QString& name, const MCPServerConfig& config) {
    // Writes the default file first, so the first server is added to it. A file that cannot be
    // read is returned as an error and is not overwritten.
    if (ensureConfigExists()) return MCPError::unsaved();
    auto read = readConfig();
    if (auto* error = std::get_if<MCPError>(&read)) return std::move(*error);
    auto& file = std::get<MCPConfigFile>(read);
    // operator[] adds the entry or replaces an existing one with the same name.
    file.mcpServers[name] = config;
    return save(file);
}

void MCPManager::setDisabled(const QString& name, bool disabled) {
    auto read = readConfig();
    auto* file = std::get_if<MCPConfigFile>(&read);
    if (!file) return;
    auto it = file->mcpServers.find(name);
    if (it == file->mcpServers.end()) return;
    // Enabling removes the key rather than writing false.
    it->second.disabled = disabled ? std::optional<bool>(true) : std::nullopt;
    save(*file);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void MCPManager::stopAll() {
    // m_clients is emptied before any client is stopped. From then on, isCurrent() is false for
    // every old client, so their pending starts and end callbacks leave m_servers alone.
    auto clients = std::exchange(m_clients, {});
    for (auto& [name, client] : clients)
        if (client) client->stop();
}

void MCPManager::reload() {
    stopAll();
    setConfigError(std::nullopt);
    // A default file that could not be written is told as such, not as a missing file.
    const bool unwritten = ensureConfigExists().has_value();

    const auto read = readConfig();
    const auto* file = std::get_if<MCPConfigFile>(&read);
    if (!file) {
        setConfigError(unwritten ? MCPError::unsaved() : std::get<MCPError>(read));
        m_servers.clear();
        Q_EMIT serversChanged();
        return;
    }
    std::vector<Server> servers;
    for (const auto& [name, config] : file->mcpServers) // a std::map: sorted by name
        servers.push_back(
            Server{name,
                   config,
                   config.isDisabled() ? ServerState::disabled() : ServerState::starting(),
                   {}});
    // The list and its signal go out before any start, so the screens show "starting" first.
    m_servers = std::move(servers);
    Q_EMIT serversChanged();
    for (const Server& s : m_servers)
        if (s.state.kind == ServerState::Kind::starting) start(s);
}

void MCPManager::start(const Server& server) {
    // Missing args or env are passed as empty.
    auto client = MCPClient::create(server.name, server.config.command,
                                    server.config.args.value_or(QStringList()),
                                    server.config.env.value_or(QMap<QString, QString>()));
    // Storing the client under its name makes it the current one for isCurrent().
    m_clients[server.name] = client;
    watch(server.name, client);
    // Its result lands in m_servers.
    detach(runStart(server.name, client), QStringLiteral("MCP: início de ") + server.name);
}

bool MCPManager::isCurrent(const QString& name, const std::shared_ptr<MCPClient>& client) const {
    auto it = m_clients.find(name);
    return it != m_clients.end() && it->second == client;
}

QCoro::Task<> MCPManager::runStart(QString name, std::shared_ptr<MCPClient> client) {
    // name and client are taken by value and this is guarded by a QPointer, because the manager
    // can be replaced or destroyed during the awaits.
    QPointer<MCPManager> self(this);
    std::optional<std::vector<MCPToolInfo>> tools;
    QString error;
    try {
        co_await client->start();
        tools = co_await client->listTools();
    } catch (const std::exception& e) {
        error = describe(e);
    }
    // A start that a reload overtook must not touch the entry of the new list that has its
    // name: that one has a start of its own.
    if (!self || !self->isCurrent(name, client)) {
        client->stop();
        co_return;
    }
    // The server may be missing from the list. The tools are still announced in that case.
    Server* server = self->findServer(name);
    if (tools) {
        // Sorted by name to keep the order that Server::tools promises.
        std::sort(tools->begin(), tools->end(),
                  [](const MCPToolInfo& a, const MCPToolInfo& b) { return a.name < b.name; });
        if (server) {
            server->state = ServerState::running();
            server->tools = std::move(*tools);
            Q_EMIT self->serversChanged();
        }
        self->announceTools();
        co_return;
    }
    if (server) {
        server->state = ServerState::failed(failureText(error, *client));
        Q_EMIT self->serversChanged();
    }
    // The failed client is stopped but stays in m_clients, so a later end notice from it still
    // passes isCurrent().
    client->stop();
}

void MCPManager::watch(const QString& name, const std::shared_ptr<MCPClient>& client) {
    std::weak_ptr<MCPClient> weak = client;
    // The callback holds the client only through a weak_ptr, so it does not own the client it is
    // handed to. Once the client or the manager is gone, the callback does nothing.
    client->onEnded([self = QPointer<MCPManager>(this), name, weak](const MCPError& why) {
        const auto client = weak.lock();
        if (self && client) self->serverEnded(name, client, why);
    });
}

void MCPManager::serverEnded(const QString& name, const std::shared_ptr<MCPClient>& client,
                             const MCPError& why) {
    if (!isCurrent(name, client)) return;
    Server* server = findServer(name);
    // A server that ends while it starts fails that start, which tells it.
    if (!server || server->state.kind != ServerState::Kind::running) return;
    server->state = ServerState::failed(failureText(why.message(), *client));
    server->tools.clear();
    client->stop();
    Q_EMIT serversChanged();
    announceTools();
}

void MCPManager::announceTools() {
    Q_EMIT toolsChanged();
    // The model was warmed with the old tool list (the agent offers the shared one's).
    if (this == &MCPManager::shared()) Warmup::shared().agentToolsChanged();
}

// A null client is stored but not watched. The entry is appended out of name order with an empty
// config, and Warmup is not told.
void MCPManager::attach(const QString& name, std::shared_ptr<MCPClient> client,
                        std::vector<MCPToolInfo> tools) {
    if (client) watch(name, client);
    m_clients[name] = std::move(client);
    m_servers.push_back(Server{name, MCPServerConfig{}, ServerState::running(), std::move(tools)});
    Q_EMIT serversChanged();
    Q_EMIT toolsChanged();
}

} // namespace nolvea

/*
 * Holds the account row's state: the provider, the last status from AccountBridge, a busy message
 * and an error. Coroutines fetch the status and run login or logout. m_toolRun is a generation
 * counter, bumped when the tool changes. Each task snapshots it and drops its result if it moved,
 * and a QPointer guard skips the work if the model was deleted during a co_await. changed is
 * emitted after each state change, for the view to re-render.
 */
#include "ui/shared/AccountRowModel.h"

#include "support/Detached.h"
#include "support/Error.h"

#include <QPointer>

namespace nolvea {

AccountRowModel::AccountRowModel(AIProvider provider, std::function<void()> onChange,
                                 QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_onChange(std::move(onChange)) {}

AccountRowModel::CLI AccountRowModel::tool(AIProvider provider) {
    // chatgptAccount maps to codex; every other provider maps to claude.
    return provider == AIProvider::chatgptAccount ? CLI::codex : CLI::claude;
}

QString AccountRowModel::toolName(CLI cli) {
    return AccountBridge::name(cli);
}

const std::vector<AccountRowModel::Install>& AccountRowModel::installs() {
    static const std::vector<Install> rows{
        {.cli = CLI::claude,
         .command = QStringLiteral("curl -fsSL https://claude.ai/install.sh | bash"),
         .page = QUrl(QStringLiteral("https://docs.anthropic.com/en/docs/claude-code/setup"))},
        {.cli = CLI::codex,
         .command = QStringLiteral("npm install -g @openai/codex"),
         .page = QUrl(QStringLiteral("https://github.com/openai/codex"))},
    };
    return rows;
}

const AccountRowModel::Install& AccountRowModel::install(CLI cli) {
    // The rows stand in the enumeration's order, which the table test holds them to.
    return installs().at(std::size_t(cli));
}

QString AccountRowModel::installCommand(CLI cli) {
    return install(cli).command;
}

QUrl AccountRowModel::installPage(CLI cli) {
    return install(cli).page;
}

void AccountRowModel::setProvider(AIProvider provider) {
    // Switching between providers of the same tool keeps the status, busy state and error. A
    // different tool invalidates them and loads afresh.
    const bool otherTool = tool(provider) != tool(m_provider);
    m_provider = provider;
    if (!otherTool) return;
    ++m_toolRun;
    m_account.reset();
    m_busy.reset();
    m_error.reset();
    Q_EMIT changed();
    detach(reload(), QStringLiteral("Conta: estado"));
}

QString AccountRowModel::detail() const {
    if (!m_account) return QStringLiteral("Verificando…");
    if (!m_account->installed)
        return QStringLiteral("Precisa do ") + toolName(tool()) +
               QStringLiteral(" instalado neste computador");
    if (!m_account->loggedIn) return QStringLiteral("Login pelo navegador, sem chave de API");
    if (m_account->detail.isEmpty()) return QStringLiteral("Conectado");
    return QStringLiteral("Conectado · ") + m_account->detail;
}

QString AccountRowModel::logoutMessage() const {
    return QStringLiteral("O ") + toolName(tool()) +
           QStringLiteral(
               " usa o mesmo login, então ele também será desconectado neste computador.");
}

QCoro::Task<> AccountRowModel::reload() {
    QPointer<AccountRowModel> self(this);
    // Snapshotted before the await; a tool switch during the wait makes the result stale.
    const quint64 run = m_toolRun;
    const AccountBridge::Status status = co_await AccountBridge::status(tool());
    if (!self || run != self->m_toolRun) co_return;
    self->m_account = status;
    Q_EMIT self->changed();
}

QCoro::Task<> AccountRowModel::recheck() {
    QPointer<AccountRowModel> self(this);
    const quint64 run = m_toolRun;
    // Compared after the reload, so onChange runs only when the status differs.
    const std::optional<AccountBridge::Status> before = m_account;
    co_await reload();
    if (!self || run != self->m_toolRun) co_return;
    if (self->m_account != before && self->m_onChange) self->m_onChange();
}

void AccountRowModel::login() {
    detach(run(true), QStringLiteral("Conta: entrar"));
}

void AccountRowModel::logout() {
    detach(run(false), QStringLiteral("Conta: sair"));
}

QCoro::Task<> AccountRowModel::run(bool signIn) {
    // Only one login or logout at a time; a call while busy returns at once.
    if (m_busy) co_return;
    QPointer<AccountRowModel> self(this);
    const quint64 run = m_toolRun;
    // Fixed before the await, so the command targets the tool that was current when it started.
    const CLI cli = tool();
    m_error.reset();
    m_busy = signIn ? QStringLiteral("Termine o login no navegador…") : QStringLiteral("Saindo…");
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        if (signIn)
            co_await AccountBridge::login(cli);
        else
            co_await AccountBridge::logout(cli);
    } catch (const std::exception& e) {
        // A failure becomes a message for the view, and the status is still reloaded afterwards.
        failure = describe(e);
    }
    if (!self || run != self->m_toolRun) co_return;
    self->m_error = failure;
    self->m_busy.reset();
    Q_EMIT self->changed();
    co_await self->reload();
    if (!self || run != self->m_toolRun) co_return;
    // Runs whether the login or logout succeeded or failed, once the fresh status is in.
    if (self->m_onChange) self->m_onChange();
}

} // namespace nolvea

/*
 * Runs chat turns, login status checks, sign-in and sign-out through the claude or codex
 * command-line tool found on disk. `executable` looks in the usual install folders before PATH.
 * `chat` maps the provider to a tool, confirms codex's sign-in first, builds a `BridgePrompt`,
 * hands it to `CodexTurn` or `ClaudeTurn`, and turns the `BridgeOutput` into a `ChatMessage`,
 * either as a decoded structured reply or as plain text. `status` runs the tool's status command
 * through `BridgeRunner` and `readStatus` parses what it printed. Login and logout share one
 * helper that throws `BridgeError` on a non-zero exit.
 */
#include "ai/AccountBridge.h"

#include "ai/BridgeOutput.h"
#include "ai/BridgePrompt.h"
#include "ai/BridgeReply.h"
#include "ai/BridgeRunner.h"
#include "ai/ClaudeTurn.h"
#include "ai/CodexTurn.h"
#include "ai/LLMError.h"
#include "support/Graphemes.h"
#include "support/json/JSONValue.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nolvea {

// Builds the user-facing text from the kind and the tool's display name. For `failed`, the tool's
// own text is cut to its first 200 graphemes, so a long error output cannot flood the message.
QString AccountBridge::BridgeError::message() const {
    const QString tool = name(m_cli);
    switch (m_kind) {
    case Kind::notInstalled:
        return tool + QStringLiteral(" não está instalado (Ajustes › IA)");
    case Kind::notLoggedIn:
        return QStringLiteral("Entre na sua conta pelo ") + tool +
               QStringLiteral(" (Ajustes › IA)");
    case Kind::failed:
        return tool + QStringLiteral(": ") + Graphemes::first(m_text, 200);
    case Kind::badOutput:
        return tool + QStringLiteral(" devolveu uma resposta que a Nolvea não entendeu");
    }
    // Reached only if `m_kind` holds a value outside the enum; an empty string is returned then.
    return {};
}

QString AccountBridge::name(CLI cli) {
    return cli == CLI::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
}

QString AccountBridge::commandName(CLI cli) {
    return cli == CLI::claude ? QStringLiteral("claude") : QStringLiteral("codex");
}

// Order matters: `executable` returns the first match, so the home folders win over Homebrew and
// /usr/local.
QStringList AccountBridge::toolFolders() {
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/.local/bin"),      home + QStringLiteral("/.claude/local"),
            QStringLiteral("/opt/homebrew/bin"),       QStringLiteral("/usr/local/bin"),
            home + QStringLiteral("/.npm-global/bin"), home + QStringLiteral("/.bun/bin"),
            home + QStringLiteral("/.volta/bin")};
}

// Each folder is checked for a regular, executable file named after the command. For example, with
// ~/.local/bin/codex present, that path is returned and PATH is never consulted. `findExecutable`
// yields "" when nothing is found, and callers read that as not installed.
QString AccountBridge::executable(CLI cli) {
    const QString command = commandName(cli);
    for (const QString& folder : toolFolders()) {
        const QFileInfo file(folder + u'/' + command);
        if (file.isFile() && file.isExecutable()) return file.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(command);
}

QCoro::Task<ChatMessage> AccountBridge::chat(AIProvider provider, QString model,
                                             std::vector<ChatMessage> messages,
                                             std::optional<std::vector<ToolSpec>> tools,
                                             double timeout) {
    // Every provider other than chatgptAccount goes to claude. `LLMClient` calls this only for the
    // two account providers.
    const CLI cli = provider == AIProvider::chatgptAccount ? CLI::codex : CLI::claude;
    const QString program = executable(cli);
    // Checked before anything runs, so a missing tool reports notInstalled rather than a start
    // failure.
    if (program.isEmpty()) throw BridgeError::notInstalled(cli);

    if (cli == CLI::codex) {
        // Signed out, codex keeps retrying until the turn's whole time is spent; its status
        // says so at once.
        const Status signedIn = co_await status(cli);
        // `status` never throws. A status run that timed out or failed to start comes back as not
        // logged in, so the turn is refused here too.
        if (!signedIn.loggedIn) throw BridgeError::notLoggedIn(cli);
    }

    // The prompt flattens the messages and tools into system text, history text, images and the
    // `toolsOffered` flag that the turn classes and the decoding below rely on.
    const BridgePrompt prompt = BridgePrompt::make(messages, tools);
    BridgeOutput output;
    if (cli == CLI::codex)
        output = co_await CodexTurn::run(program, model, prompt, timeout);
    else
        output = co_await ClaudeTurn::run(program, model, prompt, timeout);

    // The reply is decoded as a tool-call reply only when tools were offered and either claude
    // gave structured output or the tool is codex. Codex without structured bytes falls back to
    // its text as UTF-8. Claude without structured output falls through to plain text.
    if (prompt.toolsOffered && (output.structured || cli == CLI::codex))
        co_return BridgeReply::decode(output.structured.value_or(output.text.toUtf8()), cli);
    const QString text = output.text.trimmed();
    // Output that is only whitespace counts as empty.
    if (text.isEmpty()) throw LLMError::emptyResponse();
    ChatMessage message;
    message.role = QStringLiteral("assistant");
    message.content = MessageContent::text(text);
    co_return message;
}

QCoro::Task<AccountBridge::Status> AccountBridge::status(CLI cli) {
    const QString program = executable(cli);
    // No executable gives the default `Status`: not installed, not logged in, no detail.
    if (program.isEmpty()) co_return Status{};

    const QStringList args = cli == CLI::claude
                                 ? QStringList{QStringLiteral("auth"), QStringLiteral("status")}
                                 : QStringList{QStringLiteral("login"), QStringLiteral("status")};
    BridgeRun run;
    try {
        run = co_await BridgeRunner::run(program, args, cli, std::nullopt, statusTimeout);
    } catch (const BridgeError&) {
        // A start failure or timeout of the status command reads as installed but signed out,
        // keeping the promise that `status` never throws.
        co_return Status{true, false, {}};
    }

    co_return readStatus(cli, run);
}

// Claude prints JSON on stdout: `loggedIn` sets the flag, `email` becomes the detail, and an
// `authMethod` containing "console" appends a billing note. Output that is not a JSON object
// leaves the tool installed but signed out.
AccountBridge::Status AccountBridge::readStatus(CLI cli, const BridgeRun& run) {
    Status status{true, false, {}};
    if (cli == CLI::claude) {
        const std::optional<JSONValue> json = JSONValue::parse(run.out);
        if (!json || !json->isObject()) return status;
        const JSONValue* loggedIn = json->member(QStringLiteral("loggedIn"));
        const JSONValue* email = json->member(QStringLiteral("email"));
        const JSONValue* method = json->member(QStringLiteral("authMethod"));
        status.loggedIn = loggedIn && loggedIn->asBool().value_or(false);
        status.detail = email ? email->asString().value_or(QString()) : QString();
        if (method && method->asString().value_or(QString()).contains(QStringLiteral("console")))
            status.detail += QStringLiteral(" · Console (cobrado como API)");
        return status;
    }

    // Codex reports in plain text, so stdout and stderr are searched together.
    const QString text = (QString::fromUtf8(run.out) + QString::fromUtf8(run.err)).trimmed();
    // The "not logged in" test is needed because that phrase also contains "logged in". A non-zero
    // exit counts as signed out whatever the text says.
    status.loggedIn = run.status == 0 &&
                      text.contains(QStringLiteral("logged in"), Qt::CaseInsensitive) &&
                      !text.contains(QStringLiteral("not logged in"), Qt::CaseInsensitive);
    status.detail = text.contains(QStringLiteral("api key"), Qt::CaseInsensitive)
                        ? QStringLiteral("Chave de API (não é a assinatura)")
                        : QStringLiteral("Assinatura do ChatGPT");
    return status;
}

namespace {

// Login and logout: the tool does the work; a non-zero exit reports its last words.
QCoro::Task<> runAccountCommand(AccountBridge::CLI cli, QStringList args, double timeout) {
    const QString program = AccountBridge::executable(cli);
    if (program.isEmpty()) throw AccountBridge::BridgeError::notInstalled(cli);
    const BridgeRun run = co_await BridgeRunner::run(program, args, cli, std::nullopt, timeout);
    // `errorText` carries the last lines the tool wrote to stderr into the error.
    if (run.status != 0) throw AccountBridge::BridgeError::failed(cli, run.errorText());
}

} // namespace

// The long `loginTimeout` leaves time for the sign-in the tool opens in the browser.
QCoro::Task<> AccountBridge::login(CLI cli) {
    return runAccountCommand(cli,
                             cli == CLI::claude
                                 ? QStringList{QStringLiteral("auth"), QStringLiteral("login"),
                                               QStringLiteral("--claudeai")}
                                 : QStringList{QStringLiteral("login")},
                             loginTimeout);
}

// Same path as login, with the shorter `logoutTimeout`.
QCoro::Task<> AccountBridge::logout(CLI cli) {
    return runAccountCommand(cli,
                             cli == CLI::claude
                                 ? QStringList{QStringLiteral("auth"), QStringLiteral("logout")}
                                 : QStringList{QStringLiteral("logout")},
                             logoutTimeout);
}

} // namespace nolvea

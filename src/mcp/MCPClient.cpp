/*
 * Runs one MCP server as a child process and speaks JSON-RPC to it over standard input and output,
 * one compact JSON object per line. start() launches the child through env with an extended PATH,
 * then sends the initialize request and, once that reply arrives, the initialized notice.
 * listTools and callTool go through request(), which records each call in m_pending under m_lock
 * with a promise and a deadline on the clock's uptime. Replies arrive through receive, are split
 * into lines and are routed by handleLine to settle; one shared deadline timer, the child's end,
 * stop and abandon fail whatever is left. Standard error is kept as a bounded tail for messages.
 */
#include "mcp/MCPClient.h"

#include "mcp/MCPError.h"
#include "mcp/MCPIncoming.h"
#include "support/ChildProcess.h"
#include "support/Clock.h"
#include "support/Graphemes.h"
#include "support/PeerText.h"
#include "support/ProcessStartError.h"
#include "support/json/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

namespace nolvea {

namespace {

// The version offered in the protocolVersion field of the initialize request.
const QString kProtocolVersion = QStringLiteral("2025-06-18");

JSONValue emptyObject() {
    return JSONValue(JSONValue::Object{});
}

std::optional<QString> textAt(const JSONValue& v, const QString& key) {
    if (const JSONValue* m = v.member(key)) return m->stringValue();
    return std::nullopt;
}

} // namespace

// The constructor is private so every client is owned by a shared_ptr: start, request, listTools
// and callTool call shared_from_this, which needs such an owner.
std::shared_ptr<MCPClient> MCPClient::create(QString name, QString command, QStringList args,
                                             QMap<QString, QString> env) {
    return std::shared_ptr<MCPClient>(
        new MCPClient(std::move(name), std::move(command), std::move(args), std::move(env)));
}

MCPClient::MCPClient(QString name, QString command, QStringList args, QMap<QString, QString> env)
    : m_name(std::move(name))
    , m_command(std::move(command))
    , m_args(std::move(args))
    , m_env(std::move(env)) {}

// Destruction goes through stop, so waiting requests are rejected with notRunning and the child is
// dropped rather than left behind.
MCPClient::~MCPClient() {
    stop();
}

// Example: childPath("/home/a", "") gives
// "/home/a/.local/bin:/opt/homebrew/bin:/usr/local/bin:/home/a/.bun/bin:/home/a/.cargo/bin:/usr/bin:/bin:/usr/sbin:/sbin";
// a non-empty inherited PATH replaces only that last fallback.
QString MCPClient::childPath(const QString& home, const QString& inherited) {
    const QStringList parts{home + QStringLiteral("/.local/bin"),
                            QStringLiteral("/opt/homebrew/bin"),
                            QStringLiteral("/usr/local/bin"),
                            home + QStringLiteral("/.bun/bin"),
                            home + QStringLiteral("/.cargo/bin"),
                            inherited.isEmpty() ? QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")
                                                : inherited};
    return parts.join(u':');
}

bool MCPClient::hasProcess() const {
    return bool(m_process);
}

bool MCPClient::isRunning() const {
    return m_process && m_process->isRunning();
}

qint64 MCPClient::processId() const {
    // m_pid is only reported while a process handle is held; stop and abandon also reset it to 0.
    return m_process ? m_pid : 0;
}

QString MCPClient::stderrTail() const {
    std::lock_guard lock(m_lock);
    return m_stderrTail;
}

// Walks the lines from the end so that trailing lines of only whitespace are passed over; "a\nb\n
// \n" gives "b".
QString MCPClient::stderrLastLine() const {
    const QStringList lines = stderrTail().split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    return {};
}

// ---------------------------------------------------------------------------------------------
// Launch and handshake

namespace {

// Built outside the coroutines: g++ 12 mishandles braced literals inside a co_await.
JSONValue initializeParams() {
    return JSONValue::object(
        {{QStringLiteral("protocolVersion"), kProtocolVersion},
         {QStringLiteral("capabilities"), emptyObject()},
         {QStringLiteral("clientInfo"),
          JSONValue::object({{QStringLiteral("name"), JSONValue(QStringLiteral("Nolvea"))},
                             {QStringLiteral("version"), JSONValue(QStringLiteral("1.0"))}})}});
}

JSONValue initializedNotice() {
    return JSONValue::object(
        {{QStringLiteral("jsonrpc"), JSONValue(QStringLiteral("2.0"))},
         {QStringLiteral("method"), JSONValue(QStringLiteral("notifications/initialized"))}});
}

// The envelope written directly, in the writer's key order: only the params need the writer.
QByteArray requestBytes(qint64 id, const QString& method, const JSONValue& params) {
    QByteArray bytes = QByteArrayLiteral("{\"id\":");
    bytes += QByteArray::number(id);
    bytes += QByteArrayLiteral(",\"jsonrpc\":\"2.0\",\"method\":");
    bytes += JSONValue(method).compactBytes();
    bytes += QByteArrayLiteral(",\"params\":");
    bytes += params.compactBytes();
    bytes += "}\n";
    return bytes;
}

JSONValue callParams(const QString& name, const JSONValue& arguments) {
    return JSONValue::object(
        {{QStringLiteral("name"), name}, {QStringLiteral("arguments"), arguments}});
}

JSONValue cursorParams(const QString& cursor) {
    return JSONValue::object({{QStringLiteral("cursor"), cursor}});
}

} // namespace

QCoro::Task<> MCPClient::start() {
    // self keeps the client alive across the suspensions even if the caller drops its pointer. The
    // notice is sent only after the initialize reply, and any MCPError from launch or initialize
    // leaves start through the throw.
    auto self = shared_from_this();
    co_await launch();
    co_await request(QStringLiteral("initialize"), initializeParams(), initializeTimeout);
    send(initializedNotice());
}

QCoro::Task<> MCPClient::launch() {
    // m_stopped makes this refuse after stop as well, so a stopped client is never relaunched.
    if (m_process || m_stopped) throw MCPError::notRunning(); // never started twice

    // The child gets the system environment with PATH replaced by childPath, then the configured
    // variables, which override both, PATH included.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       childPath(QDir::homePath(), environment.value(QStringLiteral("PATH"))));
    for (auto it = m_env.begin(); it != m_env.end(); ++it)
        environment.insert(it.key(), it.value());

    QStringList serverArgs;
    // No shell runs between, so a leading "~" alone or as "~/" is expanded here; "~/data" becomes
    // the home folder plus "/data", while "~user" is passed unchanged.
    for (const QString& a : m_args) {
        if (a == u'~' || a.startsWith(QStringLiteral("~/")))
            serverArgs << QDir::homePath() + a.mid(1);
        else
            serverArgs << a;
    }

    ChildProcess::Setup setup;
    // The command can only be a program: "--" ends env's options, so "-S …" is no option of
    // its. A word holding "=" env would still take for a variable to set, whatever comes
    // before it; such a program is found on the server's PATH and run without env.
    setup.program = QStringLiteral("/usr/bin/env");
    setup.arguments = QStringList{QStringLiteral("--"), m_command} + serverArgs;
    // A program that is not there is named, not left to env's own words in the system's
    // language.
    const QString found =
        m_command.contains(u'/')
            ? (QFileInfo::exists(m_command) ? m_command : QString())
            : QStandardPaths::findExecutable(m_command,
                                             environment.value(QStringLiteral("PATH")).split(u':'));
    if (found.isEmpty()) throw MCPError::notInstalled(m_command);
    // A directory can pass isExecutable when it is searchable, hence the separate directory check.
    if (!QFileInfo(found).isExecutable() || QFileInfo(found).isDir())
        throw MCPError::launch(QStringLiteral("%1 não pode ser executado").arg(m_command));
    if (m_command.contains(u'=')) {
        setup.program = found;
        setup.arguments = serverArgs;
    }
    setup.environment = environment;
    setup.input = ChildProcess::Input::pipe;
    setup.stopGrace = stopGrace;
    auto child = std::make_unique<ChildProcess>(std::move(setup));

    // The callbacks hold only a weak pointer so the child never keeps the client alive; once the
    // client is gone, its output and exit are dropped.
    std::weak_ptr<MCPClient> weak = weak_from_this();
    child->onOutput([weak](const QByteArray& bytes) {
        if (auto self = weak.lock()) self->receive(bytes);
    });
    child->onErrorOutput([weak](const QByteArray& bytes) {
        if (auto self = weak.lock()) self->receiveError(bytes);
    });
    child->onFinished([weak] {
        if (auto self = weak.lock()) self->childEnded();
    });
    try {
        co_await child->start();
    } catch (const ProcessStartError& e) {
        throw MCPError::launch(e.reason());
    }
    // Stopped while the child was starting: dropping it ends it.
    if (m_stopped) throw MCPError::notRunning();
    // The pid is stored before the handle, so processId never pairs a held process with a stale 0.
    m_pid = child->processId();
    m_process = std::move(child);
}

// ---------------------------------------------------------------------------------------------
// Requests

QCoro::Task<JSONValue> MCPClient::request(QString method, JSONValue params, Seconds timeout) {
    auto self = shared_from_this();
    // Checked before an id is taken, so a request to a dead child gets no table entry.
    if (!isRunning()) throw MCPError::notRunning();

    qint64 id;
    Promise<JSONValue> reply;
    // Taken on the same uptime clock that armDeadline and expire compare against.
    const auto deadline = Clock::shared().uptime() + timeout;
    {
        // The id and table entry exist before the bytes are written, so a reply can always find
        // its request.
        std::lock_guard lock(m_lock);
        id = m_nextID++;
        m_pending.emplace(id, Waiting{reply, method, deadline});
    }
    // When the write fails, the entry is removed and the promise rejected with the write's
    // exception, unless failAll or expire already took it and settled it there.
    try {
        sendBytes(requestBytes(id, method, params));
    } catch (...) {
        bool mine = false;
        {
            std::lock_guard lock(m_lock);
            mine = m_pending.erase(id) > 0;
        }
        if (mine) reply.reject(std::current_exception());
    }
    // Only a request still open needs the timer; a failed write has already settled it.
    if (!reply.isSettled()) armDeadline(deadline);
    // Gives the reply's result or rethrows the MCPError the promise was rejected with.
    co_return co_await reply;
}

void MCPClient::send(const JSONValue& message) {
    QByteArray bytes = message.compactBytes();
    bytes.append('\n');
    sendBytes(bytes);
}

void MCPClient::sendBytes(const QByteArray& line) {
    // A write the child refuses is reported as notRunning too.
    if (!isRunning() || !m_process->write(line)) throw MCPError::notRunning();
}

// Removes the request from the table and settles it, unless someone else already did.
void MCPClient::settle(qint64 id, const JSONValue* value, const MCPError* error) {
    // The promise is taken out under the lock and settled after releasing it, so whatever settling
    // triggers runs without m_lock held.
    Promise<JSONValue> promise;
    {
        std::lock_guard lock(m_lock);
        auto it = m_pending.find(id);
        // An unknown id, one already settled by a timeout or failAll or a reply the server sent
        // twice, is dropped.
        if (it == m_pending.end()) return;
        promise = std::move(it->second.promise);
        m_pending.erase(it);
    }
    if (error)
        promise.reject(std::make_exception_ptr(*error));
    else
        promise.resolve(*value);
}

void MCPClient::armDeadline(std::chrono::milliseconds deadline) {
    // Example: with the timer armed for 100 s of uptime, a request due at 130 s arms nothing; one
    // due at 40 s replaces the timer, and assigning m_deadlineTimer drops the old one.
    if (m_deadlineTimer && m_deadlineTimer->isActive() && m_armedFor <= deadline) return;
    std::weak_ptr<MCPClient> weak = weak_from_this();
    // A deadline already past gives a delay of zero rather than a negative one.
    const auto delay = std::max(deadline - Clock::shared().uptime(), Clock::Duration(0));
    m_deadlineTimer = Clock::shared().schedule(delay, false, [weak] {
        if (auto self = weak.lock()) self->expire();
    });
    m_armedFor = deadline;
}

// The deadline timer fired: fail what is overdue and arm for the next deadline.
void MCPClient::expire() {
    const auto now = Clock::shared().uptime();
    std::vector<std::pair<qint64, QString>> overdue;
    std::optional<std::chrono::milliseconds> next;
    {
        std::lock_guard lock(m_lock);
        // Under the lock, overdue requests are collected and the earliest remaining deadline
        // found, so the timer is re-armed for exactly that one.
        for (const auto& [id, waiting] : m_pending) {
            if (waiting.deadline <= now)
                overdue.emplace_back(id, waiting.method);
            else if (!next || waiting.deadline < *next)
                next = waiting.deadline;
        }
    }
    // The timer is the caller of this function: let it go once its handler returned.
    if (auto fired = std::move(m_deadlineTimer))
        QTimer::singleShot(0, [t = std::shared_ptr<ClockTimer>(std::move(fired))] {});
    if (next) armDeadline(*next);
    // Settled after the lock is released and the timer re-armed; settle skips any id a reply has
    // taken in between.
    for (const auto& [id, method] : overdue) {
        const MCPError error = MCPError::timeout(method);
        settle(id, nullptr, &error);
    }
}

// Swapping the whole table out under the lock empties m_pending at once, so a racing settle finds
// nothing and each promise is rejected exactly once.
void MCPClient::failAll(const MCPError& error) {
    std::map<qint64, Waiting> taken;
    {
        std::lock_guard lock(m_lock);
        taken.swap(m_pending);
    }
    for (auto& [id, waiting] : taken)
        waiting.promise.reject(std::make_exception_ptr(error));
}

void MCPClient::stop() {
    // m_stopped is set first so a suspended launch throws and childEnded tells nobody; the handler
    // is cleared so stop itself is never reported as an end.
    m_stopped = true;
    m_endedHandler = nullptr;
    m_deadlineTimer.reset();
    failAll(MCPError::notRunning());
    m_process.reset();
    m_pid = 0;
}

void MCPClient::abandon(const MCPError& error) {
    // Unlike stop, m_stopped stays false and the ended handler is told the error.
    failAll(error);
    m_process.reset();
    m_pid = 0;
    tellEnded(error);
}

void MCPClient::childEnded() {
    // m_process is not reset here; only the waiting requests fail.
    failAll(MCPError::notRunning());
    // A waiter may have stopped the client on its failure: then nobody is to be told.
    if (!m_stopped) tellEnded(MCPError::exited());
}

void MCPClient::onEnded(std::function<void(const MCPError&)> handler) {
    m_endedHandler = std::move(handler);
}

void MCPClient::tellEnded(const MCPError& why) {
    // exchange empties the handler before calling it, so it runs at most once even when both
    // childEnded and abandon reach here.
    if (auto handler = std::exchange(m_endedHandler, nullptr)) handler(why);
}

// ---------------------------------------------------------------------------------------------
// Incoming bytes

void MCPClient::receive(const QByteArray& bytes) {
    // Lines are split under the lock but handled after releasing it, since handling settles
    // promises.
    std::vector<QByteArray> lines;
    bool runaway = false;
    {
        std::lock_guard lock(m_lock);
        lines = m_lines.append(bytes);
        runaway = m_lines.overflowed();
    }
    for (const QByteArray& line : lines)
        handleLine(line);
    // Complete lines from this chunk are handled first, then the client is given up.
    if (runaway)
        abandon(MCPError::protocol(
            QStringLiteral("Servidor MCP mandou uma mensagem grande demais, sem fim de linha.")));
}

void MCPClient::receiveError(const QByteArray& bytes) {
    std::lock_guard lock(m_lock);
    // The decoder keeps its state between chunks, so a UTF-8 sequence split across two reads
    // decodes whole.
    m_stderrTail += m_stderrDecoder.decode(bytes);
    // Cut by code units first so that a flood costs nothing, then by characters.
    if (m_stderrTail.size() > stderrTailLength * 8)
        m_stderrTail = m_stderrTail.right(stderrTailLength * 8);
    m_stderrTail = Graphemes::last(m_stderrTail, stderrTailLength);
}

void MCPClient::handleLine(const QByteArray& line) {
    // result and error replies are matched to their request by the numeric id; anything read as
    // ignored changes nothing.
    const MCPIncoming incoming = MCPIncoming::read(line);
    switch (incoming.kind) {
    case MCPIncoming::Kind::ignored:
        return;
    case MCPIncoming::Kind::serverRequest:
        answerServerRequest(incoming.method, incoming.id);
        return;
    case MCPIncoming::Kind::error: {
        const MCPError failure = MCPError::server(incoming.message);
        settle(incoming.number, nullptr, &failure);
        return;
    }
    case MCPIncoming::Kind::result:
        settle(incoming.number, &incoming.result, nullptr);
        return;
    }
}

// ping gets an empty result, roots/list an empty roots array, any other method the JSON-RPC error
// -32601; the server's id is echoed unchanged.
void MCPClient::answerServerRequest(const QString& method, const JSONValue& id) {
    JSONValue::Object answer{{QStringLiteral("jsonrpc"), "2.0"}, {QStringLiteral("id"), id}};
    if (method == u"ping")
        answer.emplace(QStringLiteral("result"), emptyObject());
    else if (method == u"roots/list")
        answer.emplace(
            QStringLiteral("result"),
            JSONValue::object({{QStringLiteral("roots"), JSONValue(JSONValue::Array{})}}));
    else
        answer.emplace(QStringLiteral("error"),
                       JSONValue::object({{QStringLiteral("code"), JSONValue::number(-32601)},
                                          {QStringLiteral("message"), "Método não suportado"}}));
    // A failed answer is swallowed: if the child is gone, childEnded reports it.
    try {
        send(JSONValue(std::move(answer)));
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Tools

std::optional<MCPToolInfo> MCPClient::toolInfo(const JSONValue& item) {
    // title comes from the tool, else from annotations.title; description defaults to empty,
    // inputSchema to an empty object schema, and readOnly is set only from a boolean readOnlyHint.
    if (!item.isObject()) return std::nullopt;
    const auto name = textAt(item, QStringLiteral("name"));
    // A tool without a name cannot be called, and providers refuse a request that offers one.
    if (!name || name->isEmpty()) return std::nullopt;
    MCPToolInfo tool;
    tool.name = *name;
    const JSONValue* annotations = item.member(QStringLiteral("annotations"));
    tool.title = textAt(item, QStringLiteral("title"));
    if (!tool.title && annotations) tool.title = textAt(*annotations, QStringLiteral("title"));
    tool.description = textAt(item, QStringLiteral("description")).value_or(QString());
    const JSONValue* schema = item.member(QStringLiteral("inputSchema"));
    tool.inputSchema = schema ? *schema : Schema::object({});
    if (annotations)
        if (const JSONValue* hint = annotations->member(QStringLiteral("readOnlyHint")))
            tool.readOnly = hint->asBool().value_or(false);
    return tool;
}

QCoro::Task<std::vector<MCPToolInfo>> MCPClient::listTools() {
    auto self = shared_from_this();
    std::vector<MCPToolInfo> tools;
    JSONValue params = emptyObject();
    QSet<QString> cursors;
    // Example: a cursor repeated on page 3 ends the listing there; a server still giving new
    // cursors on page 1000 (maxToolPages) is given up.
    for (int page = 1;; ++page) {
        const JSONValue result =
            co_await request(QStringLiteral("tools/list"), params, listTimeout);
        // Items that are not tools are skipped; the page still counts.
        if (const JSONValue* list = result.member(QStringLiteral("tools")))
            for (const JSONValue& item : list->asArray())
                if (auto tool = toolInfo(item)) tools.push_back(std::move(*tool));
        const auto cursor = textAt(result, QStringLiteral("nextCursor"));
        if (!cursor) break;
        // A cursor seen before would loop for ever, and so would a list without end.
        if (page >= maxToolPages || cursors.contains(*cursor)) {
            const MCPError error = MCPError::protocol(
                QStringLiteral("Servidor MCP não terminou a lista de ferramentas."));
            // abandon fails what is waiting, drops the child and tells the ended handler before
            // this caller gets the error.
            abandon(error);
            throw error;
        }
        cursors.insert(*cursor);
        params = cursorParams(*cursor);
    }
    co_return tools;
}

QString MCPClient::flattenToolResult(const JSONValue& result) {
    // Text and embedded resource text are kept, images become a placeholder, other types are
    // skipped; the kept parts are joined by line feeds.
    QStringList parts;
    if (const JSONValue* content = result.member(QStringLiteral("content"))) {
        for (const JSONValue& item : content->asArray()) {
            const auto type = textAt(item, QStringLiteral("type"));
            if (!type) continue;
            if (*type == u"text") {
                if (auto text = textAt(item, QStringLiteral("text"))) parts << *text;
            } else if (*type == u"resource") {
                if (const JSONValue* resource = item.member(QStringLiteral("resource")))
                    if (auto text = textAt(*resource, QStringLiteral("text"))) parts << *text;
            } else if (*type == u"image") {
                parts << QStringLiteral("[imagem]");
            }
        }
    }
    QString text = parts.join(u'\n');
    // structuredContent is used only when the content gave no text.
    if (text.isEmpty())
        if (const JSONValue* structured = result.member(QStringLiteral("structuredContent")))
            text = structured->compactString();
    // The code unit count is checked first because it is never below the grapheme count: 9000 code
    // units holding 8500 characters become the first 8000 characters plus the marker.
    if (text.size() > toolTextLength && Graphemes::count(text) > toolTextLength)
        text = Graphemes::first(text, toolTextLength) + QStringLiteral("\n…(cortado)");
    const JSONValue* isError = result.member(QStringLiteral("isError"));
    // asBool gives an optional, so only a boolean true counts; a missing or non-boolean isError is
    // success.
    if (isError && isError->asBool() == true)
        throw MCPError::server(text.isEmpty() ? QStringLiteral("Erro na ferramenta.")
                                              : PeerText::cut(text));
    // A successful result without text reads "OK".
    return text.isEmpty() ? QStringLiteral("OK") : text;
}

QCoro::Task<QString> MCPClient::callTool(QString name, JSONValue arguments) {
    auto self = shared_from_this();
    // Arguments are sent as given; nothing here checks them against the tool's inputSchema.
    const JSONValue result =
        co_await request(QStringLiteral("tools/call"), callParams(name, arguments), callTimeout);
    co_return flattenToolResult(result);
}

} // namespace nolvea

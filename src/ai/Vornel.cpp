/*
 * Starts, watches and stops a local vornel-m1 server for the clients it serves, through one shared
 * instance. `ensureReady` first waits out any stop in progress, then joins or begins a single
 * start that launches the detached process and polls /ready. `stopWhenIdle` reads /status,
 * compares the count of submitted requests with a stored baseline, and begins a single stop only
 * when the server, this process and any start are all idle. That stop escalates from INT to TERM
 * to KILL through pkill. pgrep finds the server by a command-line pattern limited to the current
 * user, and the stored options become its command-line arguments.
 */
#include "ai/Vornel.h"

#include "ai/IdleUnloader.h"
#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "core/UserDefaults.h"
#include "support/ChildProcess.h"
#include "support/Clock.h"
#include "support/Detached.h"
#include "support/OwnFile.h"
#include "support/ProcessStartError.h"
#include "support/Promise.h"
#include "support/ReplyBody.h"
#include "support/json/JSONValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

#include <cmath>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace nolvea {

// Collects the callers waiting on one start or one stop so that they all receive the same outcome.
// `std::exchange` empties the list before resolving it, so each waiter is settled exactly once.
struct Vornel::Pending {
    std::vector<Promise<>> waiters;

    void settle(std::exception_ptr error) {
        for (Promise<>& waiter : std::exchange(waiters, {})) {
            if (error)
                waiter.reject(error);
            else
                waiter.resolve();
        }
    }
};

namespace {

// The control application's options; a present member of the wrong type voids them all.
struct Options {
    // An absent field leaves the default argument in place (see `arguments`).
    std::optional<QString> context, cacheDisk, kvFormat, prefillMode, reasoning;
    std::optional<bool> webUI;
};

Q_LOGGING_CATEGORY(lcVornel, "nolvea.vornel")

std::optional<Options> decodeOptions(const QByteArray& data);

// Returns nothing both when no config is stored and when the stored config cannot be decoded. A
// warning is logged only in the second case.
std::optional<Options> readOptions(const QString& domain) {
    const auto defaults = UserDefaults::domain(domain);
    const QByteArray data = defaults->data(QStringLiteral("config")).value_or(QByteArray());
    if (data.isEmpty()) return std::nullopt;
    std::optional<Options> options = decodeOptions(data);
    if (!options)
        qCWarning(lcVornel).noquote()
            << QStringLiteral("As opções do Vornel em %1 não puderam ser lidas; o servidor "
                              "começa com as opções padrão.")
                   .arg(defaults->path());
    return options;
}

std::optional<Options> decodeOptions(const QByteArray& data) {
    const std::optional<JSONValue> json = JSONValue::parse(data);
    if (!json || !json->isObject()) return std::nullopt;

    Options options;
    bool valid = true;
    // A missing or null key leaves its field empty. A key of the wrong type clears `valid`, and
    // that voids every option at the end.
    const auto text = [&](const char* key, std::optional<QString>& field) {
        const JSONValue* value = json->member(QString::fromLatin1(key));
        if (!value || value->isNull()) return;
        if (!value->isString())
            valid = false;
        else
            field = value->asString();
    };
    text("context", options.context);
    text("cacheDisk", options.cacheDisk);
    text("kvFormat", options.kvFormat);
    text("prefillMode", options.prefillMode);
    text("reasoning", options.reasoning);
    if (const JSONValue* webUI = json->member(QStringLiteral("webUI")); webUI && !webUI->isNull()) {
        if (!webUI->isBool())
            valid = false;
        else
            options.webUI = webUI->asBool();
    }
    if (!valid) return std::nullopt;
    return options;
}

// Accepts only whole numbers no larger than 1e9 in magnitude, so the conversion to int cannot
// overflow. For example, 12.0 gives 12, while 3.5 or 2e10 gives nothing.
std::optional<int> integer(const JSONValue* value) {
    if (!value || !value->isNumber()) return std::nullopt;
    const double number = *value->asNumber();
    if (number != std::floor(number) || std::abs(number) > 1e9) return std::nullopt;
    return int(number);
}

// Walks nested objects one key at a time and gives nullptr when a step is not an object or lacks
// the key. For example, {"http":{"requests":{"active":2}}} with the keys http, requests, active
// yields 2.
const JSONValue* path(const JSONValue& root, std::initializer_list<const char*> keys) {
    const JSONValue* value = &root;
    for (const char* key : keys) {
        if (!value->isObject()) return nullptr;
        value = value->member(QString::fromLatin1(key));
        if (!value) return nullptr;
    }
    return value;
}

QString stateHome() {
    const QString configured = qEnvironmentVariable("XDG_STATE_HOME");
    return configured.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : configured;
}

// The log the server writes to, moved aside once it is over the limit. False when it cannot
// be made.
bool prepareLog(const QString& logPath, qint64 limit) {
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    // A pipe at its place would hold the open for a reader that never comes.
    setAsideUnlessRegular(logPath);
    // A limit of 0 turns rotation off. Otherwise, with the 10 MiB limit, an 11 MiB log is renamed
    // to ".1" and replaces the previous one, so only one older generation is kept.
    if (limit > 0 && QFileInfo(logPath).size() > limit) {
        const QString aside = logPath + QStringLiteral(".1");
        QFile::remove(aside);
        QFile::rename(logPath, aside);
    }
    QFile log(logPath);
    // The file is opened only to prove it is writable and to restrict it to its owner. It closes
    // at the end of this scope, and the server opens it again through QProcess.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    log.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

// The first candidate that is an executable file wins; `binary` falls back to searching PATH.
Vornel::Setup Vornel::Setup::standard() {
    Setup setup;
    setup.candidates = {QStringLiteral("/opt/homebrew/bin/vornel-m1"),
                        QDir::homePath() + QStringLiteral("/.local/bin/vornel-m1"),
                        QStringLiteral("/usr/local/bin/vornel-m1")};
    setup.serverPattern = QStringLiteral(
        R"(Vornel-M1/.*(server/server\.py|install/launcher\.py|install/models\.py))");
    setup.pgrep = QStringLiteral("/usr/bin/pgrep");
    setup.pkill = QStringLiteral("/usr/bin/pkill");
    setup.optionsDomain = QStringLiteral("local.quenbrot.vornel-control");
    setup.logPath = stateHome() + QStringLiteral("/VornelControl/vornel.log");
    setup.logLimit = 10 * 1024 * 1024;
    setup.requestsInFlight = [] { return IdleUnloader::shared().inFlight(); };
    return setup;
}

Vornel::Vornel(Setup setup)
    : m_setup(std::move(setup)) {}

Vornel::~Vornel() = default;

Vornel& Vornel::shared() {
    // Created once and never destroyed, so it stays valid for the detached coroutines that capture
    // `this`.
    static auto* vornel = new Vornel(Setup::standard());
    return *vornel;
}

bool Vornel::matches(const LLMClient& client) {
    return shared().serves(client);
}

QCoro::Task<> Vornel::ensureRunning(const LLMClient& client) {
    return shared().ensureReady(client);
}

QCoro::Task<bool> Vornel::stopIfIdle(const LLMClient& client) {
    return shared().stopWhenIdle(client);
}

void Vornel::recordBaseline(const LLMClient& client) {
    shared().takeBaseline(client);
}

bool Vornel::serves(const LLMClient& client) const {
    if (client.provider != AIProvider::custom) return false;
    if (!client.model.contains(QStringLiteral("vornel"), Qt::CaseInsensitive)) return false;
    const QUrl url(client.baseURL);
    if (!url.isValid()) return false;
    const QString host = url.host();
    if (host != u"localhost" && host != u"127.0.0.1" && host != u"::1") return false;
    return !binary().isEmpty();
}

QString Vornel::binary() const {
    for (const QString& candidate : m_setup.candidates) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable()) return candidate;
    }
    return QStandardPaths::findExecutable(executableName());
}

QString Vornel::root(const QString& baseURL) {
    return baseURL.endsWith(QStringLiteral("/v1")) ? baseURL.chopped(3) : baseURL;
}

// Only a body that is not a JSON object gives nothing. Missing or non-integer counters count as 0,
// and `active` adds HTTP and front-end requests, so 2 and 1 give 3.
std::optional<Vornel::Load> Vornel::parseLoad(const QByteArray& body) {
    const std::optional<JSONValue> json = JSONValue::parse(body);
    if (!json || !json->isObject()) return std::nullopt;
    Load load;
    load.submitted = integer(path(*json, {"requests", "submitted"})).value_or(0);
    load.active = integer(path(*json, {"http", "requests", "active"})).value_or(0) +
                  integer(path(*json, {"frontend", "active"})).value_or(0);
    return load;
}

QStringList Vornel::arguments(const LLMClient& client) const {
    const std::optional<Options> options = readOptions(m_setup.optionsDomain);
    const QUrl url(client.baseURL);
    const int port = url.isValid() && url.port() >= 0 ? url.port() : 8000;

    // Takes a pointer to a member and returns the stored value, or the fallback when the options
    // are void or that field is absent.
    const auto option = [&](std::optional<QString> Options::*field, const char* fallback) {
        return options && (*options.*field) ? *(*options.*field) : QString::fromLatin1(fallback);
    };
    QStringList args{QStringLiteral("serve"),
                     QStringLiteral("--model"),
                     client.model,
                     QStringLiteral("--port"),
                     QString::number(port),
                     QStringLiteral("--kv-format"),
                     option(&Options::kvFormat, "int8"),
                     QStringLiteral("--prefill-mode"),
                     option(&Options::prefillMode, "bounded")};
    // A context of "auto" and a cache disk of "0" omit their flags and leave the server's own
    // behaviour. Reasoning is passed only when non-empty, and web UI is turned off only when it is
    // explicitly false.
    const QString context = option(&Options::context, "20K");
    if (context != u"auto") args << QStringLiteral("--max-context") << context;
    const QString cacheDisk = option(&Options::cacheDisk, "20G");
    if (cacheDisk != u"0") args << QStringLiteral("--max-cache-disk") << cacheDisk;
    if (options && options->reasoning && !options->reasoning->isEmpty())
        args << QStringLiteral("--default-reasoning-effort") << *options->reasoning;
    if (options && options->webUI == false) args << QStringLiteral("--no-webui");
    return args;
}

// The manager is created on first use.
QNetworkAccessManager& Vornel::network() {
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setProxy(QNetworkProxy::NoProxy); // the server is on this machine
    }
    return *m_network;
}

// Waits at most 1.5 seconds of silence. Only status 200 counts as ready, and any failure or other
// status gives false.
QCoro::Task<bool> Vornel::isReady(LLMClient client) {
    const QUrl url(root(client.baseURL) + QStringLiteral("/ready"));
    if (!url.isValid() || url.host().isEmpty()) co_return false;
    QNetworkRequest request(url);
    request.setTransferTimeout(1500);
    // The reply is released through `deleteLater` whenever the coroutine ends.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network().get(request), [](QNetworkReply* r) { r->deleteLater(); });
    ReplyBody::headOnly(*reply); // the status says it all
    co_await reply.get();
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

QCoro::Task<std::optional<Vornel::Load>> Vornel::load(LLMClient client) {
    const QUrl url(root(client.baseURL) + QStringLiteral("/status"));
    if (!url.isValid() || url.host().isEmpty()) co_return std::nullopt;
    QNetworkRequest request(url);
    request.setTransferTimeout(3000);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network().get(request), [](QNetworkReply* r) { r->deleteLater(); });
    // The body is limited to `statusBytes`. The abort timer is parented to the reply, so it dies
    // with the reply instead of firing later.
    ReplyBody body(*reply, {statusBytes});
    // In real time: the transfer time-out only bounds a silence, which a sender of a byte now
    // and then never keeps. (The shared clock runs far ahead of the network in tests.)
    QTimer::singleShot(statusDeadline, reply.get(), [r = reply.get()] { r->abort(); });
    co_await reply.get();
    body.drain();
    // Any answer counts, whatever its status; only a transport failure gives nothing, and a
    // document past its bounds is none.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() ||
        body.stop() != ReplyBody::Stop::none)
        co_return std::nullopt;
    co_return parseLoad(body.take());
}

// Waiting out a stop first matters because its pkill matches by pattern and would also hit a
// freshly started server. Concurrent callers join the one pending start and share its outcome,
// including its error.
QCoro::Task<> Vornel::ensureReady(LLMClient client) {
    if (m_stopping) {
        Promise<> stopped;
        m_stopping->waiters.push_back(stopped);
        co_await stopped;
    }
    if (co_await isReady(client)) co_return;

    Promise<> started;
    if (m_starting) {
        m_starting->waiters.push_back(started);
    } else {
        m_starting = std::make_shared<Pending>();
        m_starting->waiters.push_back(started);
        // Runs on by itself; settles every waiter.
        detach(runStart(client, m_starting), QStringLiteral("Vornel: início"));
    }
    co_await started;
}

// The error is caught so that `m_starting` is cleared before the waiters resume. The reset checks
// identity, so it never clears a newer start.
QCoro::Task<> Vornel::runStart(LLMClient client, std::shared_ptr<Pending> pending) {
    std::exception_ptr error;
    try {
        co_await launchAndWait(client);
    } catch (...) {
        error = std::current_exception();
    }
    if (m_starting == pending) m_starting.reset();
    pending->settle(error);
}

// Polls /ready every `pollInterval` until `startLimit` has passed. Once `livenessAfter` has
// passed, a missing process fails at once instead of waiting out the limit.
QCoro::Task<> Vornel::launchAndWait(LLMClient client) {
    // One already starting is not started twice.
    if (!co_await serverRunning()) launch(client);
    const Clock::Duration begun = Clock::shared().uptime();
    while (Clock::shared().uptime() - begun < startLimit) {
        if (co_await isReady(client)) {
            if (m_setup.changed) m_setup.changed();
            co_return;
        }
        if (Clock::shared().uptime() - begun > livenessAfter && !co_await serverRunning())
            throw LLMError::offline(subject()); // it died while starting
        co_await Clock::shared().sleep(pollInterval);
    }
    throw LLMError::offline(subject());
}

// The fixed PATH and unbuffered Python output make the server's tools findable and let its log
// grow as it runs. Output goes to the log, or to the null device when the log cannot be prepared.
void Vornel::launch(const LLMClient& client) {
    const QString program = binary();
    if (program.isEmpty()) throw LLMError::offline(subject());

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments(client));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("PYTHONUNBUFFERED"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    if (prepareLog(m_setup.logPath, m_setup.logLimit)) {
        process.setStandardOutputFile(m_setup.logPath, QIODevice::Append);
        process.setStandardErrorFile(m_setup.logPath, QIODevice::Append);
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    // Detached: found again only through its process names and HTTP paths.
    if (!process.startDetached()) throw LLMError::offline(subject());
}

// Returns true when the server does not answer (nothing to stop) or once a stop has begun, and
// false while the server is in use. For example, with a baseline of 40 and a current count of 42,
// the server was used since the last look: the baseline becomes 42 and the result is false. A
// later look with 42 and nothing active can then stop it.
QCoro::Task<bool> Vornel::stopWhenIdle(LLMClient client) {
    const std::optional<Load> load = co_await this->load(client);
    if (!load) co_return true;
    const QString server = root(client.baseURL);
    if (load->active > 0) {
        m_baseline = Baseline{server, load->submitted};
        co_return false;
    }
    if (m_baseline && m_baseline->server == server && m_baseline->submitted != load->submitted) {
        m_baseline = Baseline{server, load->submitted}; // used since the last look
        co_return false;
    }
    const int inFlight = m_setup.requestsInFlight ? m_setup.requestsInFlight() : 0;
    // A stop never begins during a start or while requests are in flight. Dropping the baseline
    // means the next server run is measured from scratch.
    if (inFlight <= 0 && !m_starting) {
        m_baseline.reset();
        if (!m_stopping) {
            m_stopping = std::make_shared<Pending>();
            detach(runStop(m_stopping), QStringLiteral("Vornel: parada"));
        }
        co_return true;
    }
    co_return false;
}

// Returns at once; the baseline is set when /status answers and cleared when it does not.
void Vornel::takeBaseline(LLMClient client) {
    detach(
        [](Vornel* self, LLMClient client) -> QCoro::Task<> {
            const std::optional<Load> load = co_await self->load(client);
            self->m_baseline =
                load ? std::optional<Baseline>(Baseline{root(client.baseURL), load->submitted})
                     : std::nullopt;
        }(this, std::move(client)),
        QStringLiteral("Vornel: contagem de pedidos"));
}

// The stop escalates: SIGINT, then up to `stopPolls` looks for the process, then SIGTERM, then
// SIGKILL if it survives `killDelay`. `pause` swallows sleep failures, so the waiters are always
// settled, and they are settled without error even if the server outlived KILL.
QCoro::Task<> Vornel::runStop(std::shared_ptr<Pending> pending) {
    const auto pause = [](Clock::Duration delay) -> QCoro::Task<> {
        try {
            co_await Clock::shared().sleep(delay);
        } catch (...) {
        }
    };
    co_await signalServer(QStringLiteral("-INT"));
    for (int poll = 0; poll < stopPolls && co_await serverRunning(); ++poll)
        co_await pause(pollInterval);
    if (co_await serverRunning()) {
        co_await signalServer(QStringLiteral("-TERM"));
        co_await pause(killDelay);
        if (co_await serverRunning()) co_await signalServer(QStringLiteral("-KILL"));
    }
    if (m_stopping == pending) m_stopping.reset();
    pending->settle(nullptr);
    if (m_setup.changed) m_setup.changed();
}

// Returns the tool's exit status, or -1 when it was signalled, timed out or could not start.
QCoro::Task<int> Vornel::processTool(QString program, QStringList arguments) const {
    // Only this user's processes: another user's server is none of ours to stop.
    arguments << QStringLiteral("-u") << QString::number(::getuid()) << QStringLiteral("-f")
              << m_setup.serverPattern;
    ChildProcess::Setup setup;
    setup.program = program;
    setup.arguments = arguments;
    setup.output = ChildProcess::Output::discard;
    setup.timeLimit = m_setup.toolLimit;
    try {
        const ChildProcess::Exit exit = co_await ChildProcess::run(std::move(setup));
        co_return exit.signalled || exit.timedOut ? -1 : exit.status;
    } catch (const ProcessStartError&) {
        co_return -1;
    }
}

// pgrep exits with 0 only when at least one process matches the pattern.
QCoro::Task<bool> Vornel::serverRunning() const {
    co_return co_await processTool(m_setup.pgrep, QStringList()) == 0;
}

QCoro::Task<> Vornel::signalServer(QString signal) const {
    // Built outside the co_await: g++ 12 mishandles braced lists there.
    QStringList arguments(signal);
    co_await processTool(m_setup.pkill, std::move(arguments));
}

} // namespace nolvea

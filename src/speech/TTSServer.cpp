/*
 * Runs and talks to a local speech server. ensureRunning pings the configured host and port and,
 * when nothing answers, launches uvx through a ChildProcess, then polls until the server answers,
 * the process exits or maxPolls runs out. Concurrent callers share one StartRun whose waiters get
 * the starter's result, and m_generation, bumped by stop, is checked after each await of a start
 * so a stopped start answers false. synthesize posts a JSON request and returns the WAV body,
 * throwing on transport, size or HTTP failures; warm runs one throwaway synthesis per voice in the
 * background.
 */
#include "speech/TTSServer.h"

#include "ai/LLMError.h"
#include "ai/TransportError.h"
#include "core/AppPaths.h"
#include "speech/NeuralVoiceRequest.h"
#include "support/ChildProcess.h"
#include "support/Detached.h"
#include "support/OwnFile.h"
#include "support/ProcessStartError.h"
#include "support/Promise.h"
#include "support/ReplyBody.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <qcoro/qcoronetworkreply.h>

namespace nolvea {

namespace {

// Given to the child as its stopGrace when it is asked to end.
constexpr Clock::Duration kTermGrace{3000};

} // namespace

// The starting call resolves these waiters with its result, or stop resolves them with false
// first.
struct TTSServer::StartRun {
    std::vector<Promise<bool>> waiters;
};

QString TTSServer::Status::description() const {
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("failed(") + m_message + QLatin1Char(')');
    case Kind::stopped:
        return QStringLiteral("stopped");
    case Kind::starting:
        return QStringLiteral("starting");
    case Kind::ready:
        return QStringLiteral("ready");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

TTSServer::TTSServer(QObject* parent)
    : TTSServer(Options(), parent) {}

TTSServer::TTSServer(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {}

TTSServer::~TTSServer() {
    endChild();
}

TTSServer& TTSServer::shared() {
    // Built on first use with default Options and never deleted.
    static auto* server = new TTSServer();
    return *server;
}

QString TTSServer::baseURL() const {
    return QStringLiteral("http://") + m_options.host + QLatin1Char(':') +
           QString::number(m_options.port);
}

QString TTSServer::logPath() {
    return AppPaths::file(QStringLiteral("tts-server.log"));
}

QString TTSServer::launchPath() {
    // The user's tool folders come before the inherited PATH, and an empty PATH becomes
    // /usr/bin:/bin; with PATH=/usr/bin the result is
    // <home>/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin.
    const QString path = qEnvironmentVariable("PATH");
    return QStringList{QDir::homePath() + QStringLiteral("/.local/bin"),
                       QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
                       path.isEmpty() ? QStringLiteral("/usr/bin:/bin") : path}
        .join(QLatin1Char(':'));
}

// Searched in the same folders the child's PATH gets, so an empty result means the child could not
// find uvx either.
QString TTSServer::launcher() {
    return QStandardPaths::findExecutable(QStringLiteral("uvx"),
                                          launchPath().split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

QString TTSServer::launcherMissingMessage() {
    return QStringLiteral("A voz neural precisa do uv, que não está instalado (pipx install uv)");
}

// Begins with uvx because the default program is /usr/bin/env, which resolves it on the PATH set
// in launch.
QStringList TTSServer::arguments(const QString& host, quint16 port) {
    return {QStringLiteral("uvx"),
            QStringLiteral("--from"),
            QStringLiteral("mlx-audio[server]"),
            QStringLiteral("--with"),
            QStringLiteral("misaki"),
            QStringLiteral("--with"),
            QStringLiteral("phonemizer-fork"),
            QStringLiteral("--with"),
            QStringLiteral("espeakng-loader"),
            QStringLiteral("--with"),
            QStringLiteral("num2words"),
            QStringLiteral("--with"),
            QStringLiteral("spacy"),
            QStringLiteral("--with"),
            QStringLiteral("mistral-common"),
            QStringLiteral("mlx_audio.server"),
            QStringLiteral("--host"),
            host,
            QStringLiteral("--port"),
            QString::number(port)};
}

// Voice fields go in first; input and response_format then replace any same-named field, and speed
// is added only for voices that take it.
QByteArray TTSServer::requestBody(const QString& text, NeuralVoice voice, double speed) {
    QJsonObject body;
    for (const auto& [key, value] : NeuralVoiceRequest::fields(voice))
        body.insert(key, value);
    body.insert(QStringLiteral("input"), text);
    body.insert(QStringLiteral("response_format"), QStringLiteral("wav"));
    if (NeuralVoiceRequest::takesSpeed(voice)) body.insert(QStringLiteral("speed"), speed);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void TTSServer::setStatus(Status status) {
    // Status equality compares kind and message, so statusChanged fires only on a real change.
    if (m_status == status) return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

QCoro::Task<bool> TTSServer::ping() {
    QNetworkRequest request(QUrl(baseURL() + QLatin1Char('/')));
    request.setTransferTimeout(1500);
    // Deleted from the event loop: an abort ends the reply from inside its own signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
    ReplyBody::headOnly(*reply); // the status says it all
    co_await reply.get();
    // Only 200 counts as up; a refused connection or timeout leaves the attribute invalid, which
    // converts to 0.
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

QCoro::Task<bool> TTSServer::ensureRunning() {
    // A ready status is trusted only if a fresh ping still answers; otherwise a full start
    // follows.
    if (m_status.kind() == Status::Kind::ready && co_await ping()) co_return true;
    // A start already under way is joined instead of launching a second child.
    if (m_startRun) {
        Promise<bool> result;
        m_startRun->waiters.push_back(result);
        co_return co_await result;
    }
    auto run = std::make_shared<StartRun>();
    m_startRun = run;
    const bool ok = co_await runStart(m_generation);
    // Cleared only if it is still this run, since stop may have reset it and a later call put a
    // new one in place.
    if (m_startRun == run) m_startRun.reset();
    for (auto& waiter : run->waiters)
        waiter.resolve(ok);
    co_return ok;
}

// Stages: ping, launch, then up to maxPolls sleeps of pollInterval (240 and 500 by default),
// pinging after each.
QCoro::Task<bool> TTSServer::runStart(quint64 generation) {
    const bool answered = co_await ping();
    if (generation != m_generation) co_return false; // stopped meanwhile
    if (answered) {
        // Something already answers on the port: use it.
        setStatus(Status::ready());
        co_return true;
    }
    setStatus(Status::starting());
    // A child that cannot even be started will never answer.
    if (!co_await launch(generation)) co_return false;
    for (int polls = 0;;) {
        try {
            // A failing sleep is ignored and the poll goes on at once.
            co_await Clock::shared().sleep(m_options.pollInterval);
        } catch (...) {
        }
        if (generation != m_generation) co_return false; // stopped meanwhile
        if (co_await ping()) {
            setStatus(Status::ready());
            co_return true;
        }
        // Checked again because the ping itself awaited.
        if (generation != m_generation) co_return false;
        // An exited child can never answer, so the start fails now instead of waiting out
        // maxPolls.
        if (m_process && !m_process->isRunning()) {
            setStatus(
                Status::failed(QStringLiteral("O servidor de voz fechou — veja tts-server.log")));
            co_return false;
        }
        if (++polls >= m_options.maxPolls) {
            setStatus(Status::failed(QStringLiteral("O servidor de voz não respondeu")));
            co_return false;
        }
    }
}

QCoro::Task<bool> TTSServer::launch(quint64 generation) {
    // Any earlier child ends before the new one binds the same port.
    endChild(); // never two servers fighting over the port

    // Without uv the child could only fail, with a line in a log nobody reads.
    if (launcher().isEmpty()) {
        setStatus(Status::failed(launcherMissingMessage()));
        co_return false;
    }
    // The whole environment is inherited with only PATH replaced, so /usr/bin/env finds uvx where
    // launcher looked.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), launchPath());
    ChildProcess::Setup setup;
    setup.program = m_options.program;
    setup.arguments = arguments(m_options.host, m_options.port);
    setup.environment = env;
    setup.workingFolder = AppPaths::support();
    setup.stopGrace = kTermGrace;
    // Each launch starts an empty log that takes both output streams.
    // A pipe at its place would hold the open for a reader that never comes.
    setAsideUnlessRegular(logPath());
    QFile log(logPath());
    // When the log cannot be created, the child's output goes to this program's own streams.
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.close();
        setup.output = ChildProcess::Output::logFile;
        setup.logFile = logPath();
    } else {
        setup.output = ChildProcess::Output::inherited;
    }

    // Held locally until the start succeeds and the generation still matches; every early return
    // drops it.
    auto child = std::make_unique<ChildProcess>(std::move(setup));
    try {
        co_await child->start();
    } catch (const ProcessStartError& e) {
        // Shown only if no stop came meanwhile, so a late failure cannot overwrite the stopped
        // status.
        if (generation == m_generation) setStatus(Status::failed(e.reason()));
        co_return false;
    }
    // A stop while it started: dropping the child ends it.
    if (generation != m_generation) co_return false;
    m_process = std::move(child);
    co_return true;
}

void TTSServer::endChild() {
    // Ended in the background; killed if it ignores the request.
    m_process.reset();
}

QCoro::Task<QByteArray> TTSServer::synthesize(QString text, NeuralVoice voice, double speed) {
    QNetworkRequest request(QUrl(baseURL() + QStringLiteral("/v1/audio/speech")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // setTransferTimeout takes milliseconds: a reply that stalls for two minutes is aborted.
    request.setTransferTimeout(120'000);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network.post(request, requestBody(text, voice, speed)),
        [](QNetworkReply* r) { r->deleteLater(); });
    // Collects the body up to maxAudioBytes and reports tooLarge when it is exceeded.
    ReplyBody received(*reply, {maxAudioBytes});
    co_await reply.get();
    received.drain();
    if (received.stop() == ReplyBody::Stop::tooLarge)
        throw LLMError::oversized(QStringLiteral("A voz neural"), int(maxAudioBytes >> 20));
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an HTTP status the failure was in transport; a reply with a status is judged by it
    // below even when Qt flags an error.
    if (!code.isValid() && reply->error() != QNetworkReply::NoError)
        throw TransportError(int(reply->error()), reply->errorString());
    const QByteArray body = received.take();
    const int status = code.toInt();
    // Anything but 200 or a body under 45 bytes throws, with at most the first 200 bytes of the
    // body as the message.
    if (status != 200 || body.size() < 45)
        throw LLMError::http(QStringLiteral("A voz neural"), status,
                             QString::fromUtf8(body.left(200)));
    // Only a successful synthesis marks the voice warmed, so warm skips it afterwards.
    m_warmed.insert(voice);
    co_return body;
}

void TTSServer::warm(NeuralVoice voice) {
    if (m_warmed.contains(voice)) return;
    // The detached coroutine holds a QPointer and checks it again after ensureRunning, since the
    // server may be gone by then.
    detach(
        [](QPointer<TTSServer> self, NeuralVoice voice) -> QCoro::Task<> {
            if (!self || !co_await self->ensureRunning() || !self) co_return;
            // The audio is thrown away: only loading the voice counts.
            co_await self->synthesize(QStringLiteral("Olá."), voice, 1.0);
        }(this, voice),
        QStringLiteral("Voz neural: aquecimento"));
}

void TTSServer::stop() {
    // The generation goes up first so every awaiting start step sees the stop, then waiters hear
    // false, the child ends and m_warmed is emptied so each voice is warmed again after a restart.
    ++m_generation;
    // The start under way is over: its callers hear no, and the next call starts afresh.
    if (const auto run = std::exchange(m_startRun, nullptr))
        for (auto& waiter : run->waiters)
            waiter.resolve(false);
    endChild();
    setStatus(Status::stopped());
    m_warmed.clear();
}

} // namespace nolvea

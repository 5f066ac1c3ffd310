/*
 * Sends one chat request to the configured AI provider and returns the assistant's message. `chat`
 * copies the client into `chatOf`, which checks key and model, holds an `IdleLease` for local or
 * Vornel-served models so `IdleUnloader` counts the request, and starts Vornel when it serves the
 * client. It then posts an Anthropic or OpenAI-style body over HTTP, or hands the turn to
 * `AccountBridge` for account providers. `post` sets the headers, and `perform` runs the request
 * on a per-thread network manager with a deadline on the shared `Clock`, turning timeouts,
 * unreachable servers, oversized bodies and HTTP errors into `LLMError` or `TransportError`.
 */
#include "ai/LLMClient.h"

#include "ai/AccountBridge.h"
#include "ai/AnthropicFormat.h"
#include "ai/IdleUnloader.h"
#include "ai/LLMError.h"
#include "ai/OpenAIFormat.h"
#include "ai/TransportError.h"
#include "ai/Vornel.h"
#include "core/AppSettings.h"
#include "support/Clock.h"
#include "support/PeerText.h"
#include "support/ReplyBody.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <qcoro/qcoronetworkreply.h>

#include <cmath>

namespace nolvea {

namespace {

// One network manager per thread, as the network layer requires.
QNetworkAccessManager& networkManager() {
    // On the main thread the manager is parented to the application and deleted with it, which
    // nulls the `QPointer`. On other threads it is owned by a thread-local `unique_ptr` and freed
    // when the thread exits.
    thread_local QPointer<QNetworkAccessManager> manager;
    thread_local std::unique_ptr<QNetworkAccessManager> owned;
    if (!manager) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            manager = new QNetworkAccessManager(app); // goes with the application
        } else {
            owned = std::make_unique<QNetworkAccessManager>();
            manager = owned.get();
        }
    }
    return *manager;
}

// The failures that mean the server did not answer.
bool isUnreachable(QNetworkReply::NetworkError error) {
    // These errors make `perform` report the server as offline; every other error becomes a
    // `TransportError`.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

bool onMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application instance, the current thread counts as main, so the lease calls the
    // unloader directly.
    return !app || QThread::currentThread() == app->thread();
}

// The idle lease of one chat call: taken on the main thread, given back there (without
// waiting) however the call ends.
class IdleLease {
public:
    // From another thread the call blocks until the main thread has run `begin`, so the request is
    // counted before it is sent.
    explicit IdleLease(const LLMClient& client) {
        const auto begin = [client] { IdleUnloader::shared().begin(client); };
        if (onMainThread())
            begin();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), begin,
                                      Qt::BlockingQueuedConnection);
    }
    // `end` is queued without waiting, so a call finishing off the main thread never blocks on it.
    // Without an application it is called directly.
    ~IdleLease() {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { IdleUnloader::shared().end(); }, Qt::QueuedConnection);
        else
            IdleUnloader::shared().end();
    }
    IdleLease(const IdleLease&) = delete;
    IdleLease& operator=(const IdleLease&) = delete;
};

// Negative seconds clamp to zero; for example, 1.2 s becomes 1200 ms.
Clock::Duration milliseconds(double seconds) {
    return Clock::Duration(qint64(std::llround(std::max(seconds, 0.0) * 1000.0)));
}

} // namespace

LLMClient LLMClient::fromSettings() {
    // A provider named in VEMKA_TEST_PROVIDER overrides the settings. The model comes from
    // VEMKA_TEST_MODEL when it is set (even to ""), otherwise from the provider's default, and no
    // API key is set.
    if (auto provider = AIProvider::fromRawValue(qEnvironmentVariable("VEMKA_TEST_PROVIDER"))) {
        LLMClient client;
        client.provider = *provider;
        client.model = qEnvironmentVariableIsSet("VEMKA_TEST_MODEL")
                           ? qEnvironmentVariable("VEMKA_TEST_MODEL")
                           : provider->defaultModel();
        client.baseURL = provider->apiBase(provider->defaultServerURL());
        return client;
    }
    const AppSettings& settings = AppSettings::shared();
    LLMClient client;
    client.provider = settings.aiProvider();
    client.baseURL = client.provider.apiBase(settings.serverURL());
    client.model = settings.model();
    client.apiKey = settings.apiKey();
    return client;
}

QCoro::Task<ChatMessage> LLMClient::chat(std::vector<ChatMessage> messages,
                                         std::optional<std::vector<ToolSpec>> tools,
                                         double temperature, std::optional<int> maxTokens,
                                         double timeout) const {
    // Forwards to `chatOf` with a copy of this client, so the coroutine owns its own client and
    // does not depend on this object staying alive while it waits.
    return chatOf(*this, std::move(messages), std::move(tools), temperature, maxTokens, timeout);
}

QCoro::Task<ChatMessage> LLMClient::chatOf(LLMClient self, std::vector<ChatMessage> messages,
                                           std::optional<std::vector<ToolSpec>> tools,
                                           double temperature, std::optional<int> maxTokens,
                                           double timeout) {
    if (self.provider.needsKey() && self.apiKey.isEmpty())
        throw LLMError::missingKey(self.provider.label());
    if (self.model.isEmpty()) throw LLMError::noModel();
    // An empty tool list is treated as no tools, so the formats and the bridge see none.
    if (tools && tools->empty()) tools.reset();

    const bool servedByVornel = Vornel::matches(self);
    std::optional<IdleLease> lease;
    // The lease lives until the coroutine ends, so `IdleUnloader::end` runs whether the call
    // returns or throws.
    if (self.provider.isLocal() || servedByVornel) lease.emplace(self);
    if (servedByVornel) co_await Vornel::ensureRunning(self);

    switch (self.provider) {
    case AIProvider::anthropic: {
        // 16000 tokens is the cap when the caller gives none.
        const JSONValue body =
            AnthropicFormat::request(self.model, messages, tools, maxTokens.value_or(16000));
        // The beta headers are sent only for models in the current-models list.
        const QStringList betas = AnthropicFormat::currentModels().contains(self.model)
                                      ? AnthropicFormat::currentModelBetas()
                                      : QStringList();
        const QByteArray reply = co_await self.post(self.baseURL + QStringLiteral("/messages"),
                                                    body.compactBytes(), timeout, betas);
        co_return AnthropicFormat::message(reply);
    }
    case AIProvider::claudeAccount:
    case AIProvider::chatgptAccount:
        // Account providers skip HTTP altogether; temperature and maxTokens are not passed on.
        co_return co_await AccountBridge::chat(self.provider, self.model, std::move(messages),
                                               std::move(tools), timeout);
    default: {
        const JSONValue body = OpenAIFormat::request(self.provider, self.model, messages, tools,
                                                     temperature, maxTokens);
        const QByteArray reply = co_await self.post(
            self.baseURL + QStringLiteral("/chat/completions"), body.compactBytes(), timeout);
        co_return OpenAIFormat::message(reply);
    }
    }
}

// The subject that starts error messages: Vornel's own subject, a generic server name for custom
// providers, or the provider's label.
QString LLMClient::errorSubject() const {
    if (Vornel::matches(*this)) return Vornel::subject();
    if (provider == AIProvider::custom) return QStringLiteral("O servidor de IA");
    return provider.label();
}

QUrl LLMClient::url(const QString& path) const {
    return parseAddress(baseURL + path);
}

// An empty address or one that fails strict parsing is reported as the server being offline.
QUrl LLMClient::parseAddress(const QString& address) const {
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid()) throw LLMError::offline(errorSubject());
    return url;
}

// Without a key no header is set. Anthropic takes x-api-key plus a version header; every other
// provider gets a Bearer header, and OpenRouter also gets X-Title.
void LLMClient::authorize(QNetworkRequest& request) const {
    if (apiKey.isEmpty()) return;
    if (provider == AIProvider::anthropic) {
        request.setRawHeader("x-api-key", apiKey.toUtf8());
        request.setRawHeader("anthropic-version", "2023-06-01");
        return;
    }
    request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    if (provider == AIProvider::openRouter) request.setRawHeader("X-Title", "Nolvea");
}

// A transfer timeout of 0 turns off the network layer's own limit, so only the Clock deadline
// below can end a slow request.
QCoro::Task<LLMClient::Reply> LLMClient::perform(QNetworkRequest request, QByteArray verb,
                                                 QByteArray body, double timeout) const {
    // The deadline runs on the injectable clock, so tests can move past it.
    request.setTransferTimeout(0);
    QNetworkAccessManager& manager = networkManager();
    // The custom deleter hands the reply to `deleteLater`, so it is freed through the event loop
    // on every exit, including throws.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        verb == "POST" ? manager.post(request, body) : manager.get(request),
        [](QNetworkReply* r) { r->deleteLater(); });
    bool timedOut = false;
    QNetworkReply* raw = reply.get();
    // On expiry the request is aborted and `timedOut` is set. The timer is reset right after the
    // wait, so it cannot fire once this frame's locals are gone.
    auto deadline = Clock::shared().schedule(milliseconds(timeout), false, [&timedOut, raw] {
        timedOut = true;
        raw->abort();
    });
    // Collects the body while the request runs and stops at `maxReplyBytes`.
    ReplyBody received(*raw, {maxReplyBytes});
    co_await qCoro(raw).waitForFinished();
    deadline.reset();
    received.drain(); // what came with the end

    if (received.stop() == ReplyBody::Stop::tooLarge)
        throw LLMError::oversized(errorSubject(), int(maxReplyBytes / (1024 * 1024)));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Any HTTP status is returned here (`post` checks for 200), unless the deadline fired first.
    if (status.isValid() && !timedOut) co_return Reply{true, status.toInt(), received.take()};
    if (timedOut || isUnreachable(raw->error())) throw LLMError::offline(errorSubject());
    if (raw->error() != QNetworkReply::NoError)
        throw TransportError(int(raw->error()), raw->errorString());
    // Finished with neither a status nor an error: `post` treats this as an empty response.
    co_return Reply{false, 0, received.take()};
}

QCoro::Task<QByteArray> LLMClient::post(QString address, QByteArray json, double timeout,
                                        QStringList betas) const {
    QNetworkRequest request(parseAddress(address));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    authorize(request);
    // The betas are joined by commas into a single anthropic-beta header.
    if (!betas.isEmpty()) request.setRawHeader("anthropic-beta", betas.join(u',').toUtf8());
    const Reply reply = co_await perform(request, "POST", json, timeout);
    if (!reply.isHTTP) throw LLMError::emptyResponse();
    // A non-200 status throws with the body's text, as prepared by `PeerText`, for the message.
    if (reply.status != 200)
        throw LLMError::http(errorSubject(), reply.status, PeerText::fromUtf8(reply.body));
    co_return reply.body;
}

} // namespace nolvea

// Model listing and unloading.
#include "ai/AccountBridge.h"
#include "ai/DecodingError.h"
#include "ai/LLMClient.h"
#include "ai/LLMError.h"
#include "ai/Vornel.h"
#include "support/PeerText.h"
#include "support/json/JSONValue.h"

#include <QNetworkRequest>

#include <array>

namespace nolvea {

namespace {

// Identifiers holding one of these (any case) are not chat models.
constexpr std::array<const char*, 10> nonChatWords{
    "embed", "whisper",    "tts",        "dall-e",   "image",
    "audio", "moderation", "transcribe", "realtime", "guard"};

// Lower-cases the identifier and rejects it if any listed word appears anywhere inside it. For
// example, "text-embedding-3-small" contains "embed" and is dropped, while "gpt-4o" matches no
// word and is kept. Because this is a substring test, a word also matches inside longer words.
bool isChatModel(const QString& id) {
    const QString lower = id.toLower();
    for (const char* word : nonChatWords)
        if (lower.contains(QLatin1String(word))) return false;
    return true;
}

// Text that does not parse as JSON throws `wrongType` with an empty path, meaning the whole body.
// Otherwise the parsed value is returned.
JSONValue parseBody(const QByteArray& body) {
    auto value = JSONValue::parse(body);
    if (!value) throw DecodingError::wrongType(QString(), QStringLiteral("JSON"));
    return *value;
}

// {"data": [{"id": text}]}
QStringList modelIDs(const QByteArray& body) {
    const JSONValue root = parseBody(body);
    if (!root.isObject()) throw DecodingError::wrongType(QString(), QStringLiteral("um objeto"));
    const JSONValue* data = root.member(QStringLiteral("data"));
    if (!data) throw DecodingError::missingKey(QStringLiteral("data"));
    if (!data->isArray())
        throw DecodingError::wrongType(QStringLiteral("data"), QStringLiteral("uma lista"));
    // A single entry without a textual "id" fails the whole list instead of being skipped. The
    // path in the error names the entry by position, so a third entry lacking "id" reports
    // "data[2].id".
    QStringList ids;
    qsizetype i = 0;
    for (const JSONValue& model : data->asArray()) {
        const QString path = QStringLiteral("data[%1].id").arg(i++);
        const JSONValue* id = model.member(QStringLiteral("id"));
        if (!id) throw DecodingError::missingKey(path);
        auto text = id->asString();
        if (!text) throw DecodingError::wrongType(path, QStringLiteral("um texto"));
        ids.append(*text);
    }
    return ids;
}

// LM Studio's {"models": [{"key", "loaded_instances": [{"id"}]}]}: the instances of `model`;
// nothing when the body is not of that shape.
std::optional<QStringList> loadedInstances(const QByteArray& body, const QString& model) {
    // Any entry of the wrong shape voids the whole result, so the caller falls back to the model
    // key. Entries whose "loaded_instances" is missing or null are skipped. Keys are compared
    // exactly, and a model with no loaded instances gives an empty list rather than nothing.
    const auto root = JSONValue::parse(body);
    if (!root) return std::nullopt;
    const JSONValue* models = root->member(QStringLiteral("models"));
    if (!models || !models->isArray()) return std::nullopt;
    QStringList ids;
    QStringList forModel;
    for (const JSONValue& entry : models->asArray()) {
        const JSONValue* key = entry.member(QStringLiteral("key"));
        if (!key || !key->isString()) return std::nullopt;
        const JSONValue* instances = entry.member(QStringLiteral("loaded_instances"));
        if (!instances || instances->isNull()) continue;
        if (!instances->isArray()) return std::nullopt;
        for (const JSONValue& instance : instances->asArray()) {
            const JSONValue* id = instance.member(QStringLiteral("id"));
            if (!id || !id->isString()) return std::nullopt;
            if (*key->asString() == model) forModel.append(*id->asString());
        }
    }
    return forModel;
}

QString withoutTrailingV1(const QString& base) {
    return base.endsWith(QStringLiteral("/v1")) ? base.chopped(3) : base;
}

} // namespace

QCoro::Task<QStringList> LLMClient::listModels() const {
    return listModelsOf(*this);
}

QCoro::Task<bool> LLMClient::unloadModel() const {
    return unloadModelOf(*this);
}

QCoro::Task<QStringList> LLMClient::listModelsOf(LLMClient self) {
    // Providers served through an account bridge take their list from the bridge and send no HTTP
    // request. The installed check comes before the logged-in check, so a missing tool is reported
    // as missing rather than as logged out.
    if (const std::optional<AccountBridge::CLI> cli = AccountBridge::cliOf(self.provider)) {
        const AccountBridge::Status status = co_await AccountBridge::status(*cli);
        if (!status.installed) throw AccountBridge::BridgeError::notInstalled(*cli);
        if (!status.loggedIn) throw AccountBridge::BridgeError::notLoggedIn(*cli);
        co_return AccountBridge::models(*cli);
    }
    // The missing-key check happens before any request, so a keyless provider that needs a key
    // never reaches the network.
    if (self.provider.needsKey() && self.apiKey.isEmpty())
        throw LLMError::missingKey(self.provider.label());

    QString path = QStringLiteral("/models");
    if (self.provider == AIProvider::anthropic) path += QStringLiteral("?limit=100");
    QNetworkRequest request(self.url(path));
    self.authorize(request);
    // Local servers get 5 seconds and remote ones 15 seconds.
    const double timeout = self.provider.isLocal() ? 5.0 : 15.0;
    const Reply reply = co_await self.perform(request, "GET", {}, timeout);
    // Only an HTTP answer other than 200 throws here. A reply that is not HTTP goes on to
    // decoding.
    if (reply.isHTTP && reply.status != 200)
        throw LLMError::http(self.errorSubject(), reply.status, PeerText::fromUtf8(reply.body));

    QStringList models;
    for (QString id : modelIDs(reply.body)) {
        // The prefix is removed before filtering, so "models/gemini-pro" becomes "gemini-pro"; 7
        // is the length of "models/".
        if (id.startsWith(QStringLiteral("models/"))) id.remove(0, 7);
        if (isChatModel(id)) models.append(id);
    }
    co_return models;
}

QCoro::Task<bool> LLMClient::unloadModelOf(LLMClient self) {
    // Models run by Vornel are stopped through its idle check, so a server still in use is left
    // running.
    if (Vornel::matches(self)) co_return co_await Vornel::stopIfIdle(self);
    // A remote provider or an empty model has nothing to free, and this counts as success.
    if (!self.provider.isLocal() || self.model.isEmpty()) co_return true;
    const QString root = withoutTrailingV1(self.baseURL);

    // Ollama frees a model when it receives a generate request with keep_alive 0. Any failure of
    // that single post gives false.
    if (self.provider == AIProvider::ollama) {
        const JSONValue body =
            JSONValue::object({{QStringLiteral("keep_alive"), JSONValue::number(0)},
                               {QStringLiteral("model"), self.model}});
        try {
            co_await self.post(root + QStringLiteral("/api/generate"), body.compactBytes(), 15.0);
            co_return true;
        } catch (...) {
            co_return false;
        }
    }

    // Other local servers are first asked which instances are loaded. The status of this GET is
    // not checked; only the shape of its body decides the outcome. A readable empty list means
    // nothing to unload, a readable list replaces the candidates, and anything else unloads by the
    // model key.
    QStringList candidates{self.model};
    try {
        QNetworkRequest request(self.parseAddress(root + QStringLiteral("/api/v1/models")));
        const Reply reply = co_await self.perform(request, "GET", {}, 5.0);
        if (auto loaded = loadedInstances(reply.body, self.model)) {
            if (loaded->isEmpty()) co_return true;
            candidates = *loaded;
        }
    } catch (...) {
        // Unreadable or unreachable: unload by the model key itself.
    }
    // The loop stops at the first failed unload and returns false. Instances already unloaded stay
    // unloaded.
    for (const QString& instance : candidates) {
        const JSONValue body = JSONValue::object({{QStringLiteral("instance_id"), instance}});
        try {
            co_await self.post(root + QStringLiteral("/api/v1/models/unload"), body.compactBytes(),
                               15.0);
        } catch (...) {
            co_return false;
        }
    }
    co_return true;
}

} // namespace nolvea

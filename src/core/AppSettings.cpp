/*
 * Keeps the app's preferences: the `Stored` members, each loaded from and written to the defaults
 * store, plus a cache of the current provider's server URL, model and API key. The constructor
 * registers the default values, loads every stored member, and only then reads `aiProvider()` to
 * fill the provider cache. Choosing a provider runs `loadProviderValues`, which replaces the
 * cached three and signals each one that changed. The URL, model and key setters write through on
 * every call, to the defaults store or the secret store, under the current provider's key, and
 * signal only on a real change. A failed key write is kept as `apiKeyError`.
 */
#include "core/AppSettings.h"

#include "core/SecretStore.h"
#include "core/UserDefaults.h"

#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace nolvea {

// Walks a default-built `Stored` and gathers the registered value of each member that has one,
// under that member's key. Members without a registered value are left out of the map.
QVariantMap AppSettings::registeredDefaults() {
    QVariantMap defaults;
    const Stored stored;
    Stored::forEach(stored, [&](const auto& preference) {
        if (preference.isRegistered())
            defaults.insert(preference.key(), preference.registeredValue());
    });
    return defaults;
}

AppSettings::AppSettings(UserDefaults& defaults, SecretStore& secrets, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_secrets(secrets) {
    // Registration comes before the loads, and the provider cache is filled only after them,
    // because the three `stored…` calls depend on the `aiProvider()` that was just loaded.
    m_defaults.registerDefaults(registeredDefaults());
    Stored::forEach(m_stored, [&](auto& preference) { preference.load(m_defaults); });
    const AIProvider provider = aiProvider();
    m_serverURL = storedServerURL(provider);
    m_model = storedModel(provider);
    m_apiKey = storedApiKey(provider);
}

AppSettings& AppSettings::shared() {
    // Built on first call and never deleted.
    static AppSettings* settings = new AppSettings(UserDefaults::standard(), SecretStore::shared());
    return *settings;
}

// Takes the first word split at plain spaces only: "First Last" gives "First". Empty or all-space
// text gives an empty string, and a tab does not split.
QString AppSettings::suggestedName(const QString& fullName) {
    const QStringList words = fullName.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

QString AppSettings::suggestedName() {
    // The GECOS field: the full name first, then office and phone after commas.
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_gecos) return {};
    // Only the text before the first comma is used: "First Last,Office,Phone" becomes "First
    // Last", then "First". There is no account entry or GECOS field for a null result, so an empty
    // string comes back.
    return suggestedName(QString::fromUtf8(pw->pw_gecos).section(u',', 0, 0));
}

QString AppSettings::serverKey(AIProvider provider) {
    // LM Studio's values sit under the bare "serverURL" and "model" keys. Every other provider's
    // values get a ".<rawValue>" suffix, so each provider keeps its own.
    if (provider == AIProvider::lmStudio) return QStringLiteral("serverURL");
    return QStringLiteral("serverURL.") + provider.rawValue();
}

QString AppSettings::modelKey(AIProvider provider) {
    if (provider == AIProvider::lmStudio) return QStringLiteral("model");
    return QStringLiteral("model.") + provider.rawValue();
}

QString AppSettings::apiKeyKey(AIProvider provider) {
    // Every provider, LM Studio included, gets the "apikey." prefix.
    return QStringLiteral("apikey.") + provider.rawValue();
}

QString AppSettings::storedServerURL(AIProvider provider) const {
    // A missing key and a stored value that is not a string both fall back to the provider's
    // default. A stored empty string stays empty.
    if (!m_defaults.contains(serverKey(provider))) return provider.defaultServerURL();
    return m_defaults.string(serverKey(provider)).value_or(provider.defaultServerURL());
}

QString AppSettings::storedModel(AIProvider provider) const {
    if (!m_defaults.contains(modelKey(provider))) return provider.defaultModel();
    return m_defaults.string(modelKey(provider)).value_or(provider.defaultModel());
}

QString AppSettings::storedApiKey(AIProvider provider) const {
    // A local provider needs no key, so an empty string comes back without the secret store being
    // asked.
    if (provider.isLocal()) return {};
    return m_secrets.read(apiKeyKey(provider));
}

// `providerChanged` only decides the provider signal and whether the error is cleared. The three
// fields are compared one by one, so the same provider chosen again still signals any value that
// another process changed.
void AppSettings::loadProviderValues(bool providerChanged) {
    const AIProvider provider = aiProvider();
    const auto replace = [](QString& field, const QString& value) {
        const bool changed = field != value;
        field = value;
        return changed;
    };
    const bool newServer = replace(m_serverURL, storedServerURL(provider));
    const bool newModel = replace(m_model, storedModel(provider));
    const bool newKey = replace(m_apiKey, storedApiKey(provider));
    // The failure was of the other provider's key; whoever hears of the new provider reads
    // its state whole.
    const bool errorCleared = providerChanged && std::exchange(m_apiKeyError, std::nullopt);
    // The provider signal goes first, then the cleared error, then the value signals.
    if (providerChanged) Q_EMIT aiProviderChanged();
    if (errorCleared) Q_EMIT apiKeyErrorChanged();
    if (newServer) Q_EMIT serverURLChanged();
    if (newModel) Q_EMIT modelChanged();
    if (newKey) Q_EMIT apiKeyChanged();
}

void AppSettings::setHotkey(HotkeyChoice value) {
    assign(m_stored.hotkey, value, &AppSettings::hotkeyChanged);
}

void AppSettings::setLocaleID(const QString& value) {
    assign(m_stored.localeID, value, &AppSettings::localeIDChanged);
}

void AppSettings::setPlaySounds(bool value) {
    assign(m_stored.playSounds, value, &AppSettings::playSoundsChanged);
}

void AppSettings::setOverlayStyle(OverlayStyle value) {
    assign(m_stored.overlayStyle, value, &AppSettings::overlayStyleChanged);
}

void AppSettings::setHistoryDrawerEnabled(bool value) {
    assign(m_stored.historyDrawerEnabled, value, &AppSettings::historyDrawerEnabledChanged);
}

void AppSettings::setHasCompletedOnboarding(bool value) {
    assign(m_stored.hasCompletedOnboarding, value, &AppSettings::hasCompletedOnboardingChanged);
}

void AppSettings::setUserName(const QString& value) {
    assign(m_stored.userName, value, &AppSettings::userNameChanged);
}

void AppSettings::setAiCleanupEnabled(bool value) {
    assign(m_stored.aiCleanupEnabled, value, &AppSettings::aiCleanupEnabledChanged);
}

void AppSettings::setAiProvider(AIProvider value) {
    // `store` reports whether the stored provider differed, and that result becomes
    // `providerChanged`.
    const bool changed = m_stored.aiProvider.store(value, m_defaults);
    // Also for the same provider: picks up values another process stored meanwhile.
    loadProviderValues(changed);
}

void AppSettings::setServerURL(const QString& value) {
    const bool changed = m_serverURL != value;
    m_serverURL = value;
    // The write goes under `aiProvider()`'s key at call time, and it happens even when the value
    // is unchanged.
    m_defaults.set(serverKey(aiProvider()), value);
    if (changed) Q_EMIT serverURLChanged();
}

void AppSettings::setModel(const QString& value) {
    const bool changed = m_model != value;
    m_model = value;
    m_defaults.set(modelKey(aiProvider()), value);
    if (changed) Q_EMIT modelChanged();
}

void AppSettings::setApiKey(const QString& value) {
    const bool changed = m_apiKey != value;
    m_apiKey = value;
    // The secret write happens even for an unchanged key. `m_apiKey` keeps the new value whether
    // or not the write failed.
    auto failed = m_secrets.write(value, apiKeyKey(aiProvider()));
    if (changed) Q_EMIT apiKeyChanged();
    // Runs after `apiKeyChanged`. A successful write passes `nullopt` here, which clears any
    // earlier error.
    setApiKeyError(std::move(failed));
}

void AppSettings::setApiKeyError(std::optional<FileWriteError> error) {
    // Nothing happens only when there was no error before and none now. Any new error signals,
    // even one like the last.
    if (!error && !m_apiKeyError) return;
    m_apiKeyError = std::move(error);
    Q_EMIT apiKeyErrorChanged();
}

void AppSettings::setVocabulary(const QStringList& value) {
    assign(m_stored.vocabulary, value, &AppSettings::vocabularyChanged);
}

void AppSettings::setAgentEnabled(bool value) {
    assign(m_stored.agentEnabled, value, &AppSettings::agentEnabledChanged);
}

void AppSettings::setSpeakAnswers(bool value) {
    assign(m_stored.speakAnswers, value, &AppSettings::speakAnswersChanged);
}

void AppSettings::setVoiceEngine(VoiceEngine value) {
    assign(m_stored.voiceEngine, value, &AppSettings::voiceEngineChanged);
}

void AppSettings::setNeuralVoice(NeuralVoice value) {
    assign(m_stored.neuralVoice, value, &AppSettings::neuralVoiceChanged);
}

void AppSettings::setVoiceIdentifier(const QString& value) {
    assign(m_stored.voiceIdentifier, value, &AppSettings::voiceIdentifierChanged);
}

void AppSettings::setSpeechRate(double value) {
    assign(m_stored.speechRate, value, &AppSettings::speechRateChanged);
}

void AppSettings::setFollowUpMode(FollowUpMode value) {
    assign(m_stored.followUpMode, value, &AppSettings::followUpModeChanged);
}

void AppSettings::setConfirmActions(bool value) {
    assign(m_stored.confirmActions, value, &AppSettings::confirmActionsChanged);
}

} // namespace nolvea

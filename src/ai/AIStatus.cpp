/*
 * Tracks whether the configured AI back-end answers, as one shared QObject exposing the connection
 * state, model list, last error, last latency and a title. refresh marks the state checking and
 * detaches a probe that lists the models. Each probe carries an incremented run number, and report
 * ignores results from older runs or from a client that no longer matches the settings. Success
 * sorts the models, clears the error and runs Warmup only on the switch to online. Failure clears
 * the models, stores the error and picks sleeping for a Vornel back-end and offline otherwise.
 * Probes start from startMonitoring, its Clock timer and Vornel's change callback, and setters
 * emit only on real change.
 */
#include "ai/AIStatus.h"

#include "ai/TextCleaner.h"
#include "ai/Vornel.h"
#include "ai/Warmup.h"
#include "core/AppSettings.h"
#include "support/Detached.h"
#include "support/Error.h"

#include <QPointer>

#include <algorithm>

namespace nolvea {

AIStatus::AIStatus(QObject* parent)
    : QObject(parent) {
    // The title reads the provider and its key from the settings.
    AppSettings& settings = AppSettings::shared();
    // These settings feed only the title, so a change re-emits titleChanged without a new probe.
    connect(&settings, &AppSettings::aiProviderChanged, this, &AIStatus::titleChanged);
    connect(&settings, &AppSettings::apiKeyChanged, this, &AIStatus::titleChanged);
}

AIStatus::~AIStatus() = default;

AIStatus& AIStatus::shared() {
    // Created on first call and never deleted in the code shown, so the raw pointer captured in
    // Vornel's callback stays valid.
    static AIStatus* status = [] {
        auto* created = new AIStatus();
        Vornel::shared().setChanged([created] { created->refresh(); });
        return created;
    }();
    return *status;
}

QString AIStatus::title() const {
    // The provider probed and used, which VEMKA_TEST_PROVIDER may choose over the settings'.
    const LLMClient client = LLMClient::fromSettings();
    const AIProvider provider = client.provider;
    switch (m_connection) {
    case AIConnection::sleeping:
        return QStringLiteral("Vornel em repouso · liga quando você usar");
    case AIConnection::offline:
        // When a key-needing provider has no key, that is named in place of whatever error the
        // probe left.
        if (provider.needsKey() && client.apiKey.isEmpty())
            return QStringLiteral("Falta a chave do ") + provider.label();
        return m_lastError.value_or(QString());
    case AIConnection::online:
        return provider.label() + QStringLiteral(" conectado");
    case AIConnection::unknown:
    case AIConnection::checking:
        break;
    }
    // unknown and checking fall through to this text.
    return QStringLiteral("Verificando IA…");
}

void AIStatus::startMonitoring() {
    refresh();
    // Probes once at once, then hands refresh to Clock with probeInterval. The returned handle is
    // kept in m_timer.
    m_timer = Clock::shared().schedule(probeInterval, true, [this] { refresh(); });
}

void AIStatus::refresh() {
    // An online status stays online during a re-probe, so the title does not flash "Verificando"
    // at every interval. Any other state shows checking.
    if (m_connection != AIConnection::checking && m_connection != AIConnection::online)
        setConnection(AIConnection::checking);
    // The run number is incremented before the probe starts, so the newest probe holds the current
    // value. If probes 3 and 4 overlap, 3's report is dropped because m_probeRun is 4.
    detach(probe(LLMClient::fromSettings(), ++m_probeRun), QStringLiteral("Estado do modelo"));
}

QCoro::Task<> AIStatus::probe(LLMClient client, quint64 run) {
    // The QPointer notices if this object is destroyed while listModels is pending, and then
    // nothing more is touched.
    QPointer<AIStatus> self(this);
    ++m_probesRunning;
    std::optional<QStringList> models;
    QString error;
    try {
        models = co_await client.listModels();
    } catch (const std::exception& e) {
        error = describe(e);
    }
    if (!self) co_return;
    --m_probesRunning;
    report(client, run, std::move(models), error);
    Q_EMIT checkFinished();
}

void AIStatus::report(const LLMClient& client, quint64 run, std::optional<QStringList> models,
                      const QString& error) {
    // An older probe, or one of a back-end the person has since left, says nothing about the
    // current one.
    if (run != m_probeRun || LLMClient::fromSettings() != client) return;
    if (models) {
        std::sort(models->begin(), models->end());
        setModels(*models);
        setLastError(std::nullopt);
        // Warmup runs only on the transition to online, not after every successful probe.
        if (m_connection != AIConnection::online) {
            Warmup::shared().cleanup();
            Warmup::shared().agent();
            setConnection(AIConnection::online);
        }
        return;
    }
    setModels({});
    setLastError(error);
    // Whether the back-end counts as sleeping is judged from the current settings, the same
    // settings the run check above just matched.
    setConnection(Vornel::matches(LLMClient::fromSettings()) ? AIConnection::sleeping
                                                             : AIConnection::offline);
}

QString AIStatus::testPhrase() {
    return QStringLiteral("é então tipo o teste do nolvéia tá funcionando não quis dizer tá "
                          "funcionando perfeitamente");
}

// Runs TextCleaner on the fixed phrase with "Nolvea" as vocabulary and returns the result. If
// clean throws, no status changes.
QCoro::Task<QString> AIStatus::testCleanup() {
    QPointer<AIStatus> self(this);
    const Clock::Duration start = Clock::shared().uptime();
    const LLMClient client = LLMClient::fromSettings();
    const TextCleaner cleaner(client);
    const QStringList vocabulary(QString::fromLatin1("Nolvea"));
    const QString result = co_await cleaner.clean(testPhrase(), ScreenContext::empty(), vocabulary);
    // Timing a back-end the person has since left would mislabel the current one.
    if (self && LLMClient::fromSettings() == client) {
        const auto elapsed = Clock::shared().uptime() - start;
        // The elapsed count is divided by 1000, so a count of 2500 is stored as 2.5.
        setLastLatency(double(elapsed.count()) / 1000.0);
        setConnection(AIConnection::online);
    }
    co_return result;
}

void AIStatus::setConnection(AIConnection value) {
    // Equal values emit nothing, as in each setter below.
    if (m_connection == value) return;
    m_connection = value;
    Q_EMIT connectionChanged();
    Q_EMIT titleChanged();
}

void AIStatus::setModels(const QStringList& value) {
    if (m_models == value) return;
    m_models = value;
    Q_EMIT modelsChanged();
}

void AIStatus::setLastLatency(std::optional<double> value) {
    if (m_lastLatency == value) return;
    m_lastLatency = value;
    Q_EMIT lastLatencyChanged();
}

void AIStatus::setLastError(std::optional<QString> value) {
    if (m_lastError == value) return;
    m_lastError = std::move(value);
    Q_EMIT lastErrorChanged();
    // The title shows the error only when offline, so titleChanged is emitted just in that state.
    if (m_connection == AIConnection::offline) Q_EMIT titleChanged();
}

QVariant AIStatus::lastLatencyValue() const {
    // An empty QVariant stands for "no measurement yet".
    return m_lastLatency ? QVariant(*m_lastLatency) : QVariant();
}

QVariant AIStatus::lastErrorValue() const {
    return m_lastError ? QVariant(*m_lastError) : QVariant();
}

} // namespace nolvea

#include "ai/IdleUnloader.h"

#include "ai/Vornel.h"
#include "support/Detached.h"

namespace nolvea {

namespace {

QString keyOf(const LLMClient& client) {
    return client.provider.rawValue() + u'|' + client.baseURL + u'|' + client.model;
}

QCoro::Task<> unload(LLMClient client) {
    co_await client.unloadModel();
}

} // namespace

IdleUnloader::IdleUnloader(Vornel& vornel)
    : m_vornel(vornel) {}

IdleUnloader::~IdleUnloader() = default;

IdleUnloader& IdleUnloader::shared() {
    static auto* unloader = new IdleUnloader(Vornel::shared());
    return *unloader;
}

void IdleUnloader::begin(const LLMClient& client) {
    ++m_inFlight;
    m_timer.reset();
    m_clients.insert_or_assign(keyOf(client), client);
}

void IdleUnloader::end() {
    m_inFlight = std::max(0, m_inFlight - 1);
    if (m_inFlight > 0) return;
    // The server's count once our requests are in it: a later count that differs is someone
    // else's work.
    for (const auto& [key, client] : m_clients)
        if (m_vornel.serves(client)) m_vornel.takeBaseline(client);
    arm();
}

void IdleUnloader::arm() {
    m_timer = Clock::shared().schedule(idlePeriod, false, [this] { unloadAll(); });
}

void IdleUnloader::unloadAll() {
    auto clients = std::exchange(m_clients, {});
    for (auto& [key, client] : clients) {
        if (m_vornel.serves(client))
            detach(stopServer(client), QStringLiteral("Parada do Vornel ocioso"));
        else
            detach(unload(client), QStringLiteral("Descarga do modelo ocioso"));
    }
}

QCoro::Task<> IdleUnloader::stopServer(LLMClient client) {
    const std::weak_ptr<const bool> life = m_life;
    const bool stopped = co_await m_vornel.stopWhenIdle(client);
    if (stopped || life.expired()) co_return;
    // Busy, or used by another program since the last look: asked again after another quiet
    // period, unless a request of ours has come and will arm its own.
    m_clients.try_emplace(keyOf(client), client);
    if (m_inFlight == 0 && !isArmed()) arm();
}

} // namespace nolvea

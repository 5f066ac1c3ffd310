#pragma once

#include "ai/LLMClient.h"
#include "support/Clock.h"

#include <map>
#include <memory>

namespace nolvea {

class Vornel;

// Frees local models a minute after the last request to them ended. The Vornel server is
// stopped instead, once it has been idle since its request count was last read; while another
// program keeps it busy it is asked again after every further quiet minute. Main thread only.
class IdleUnloader {
public:
    static constexpr Clock::Duration idlePeriod{60'000};

    // Stops the server through `vornel` where that one serves a client.
    explicit IdleUnloader(Vornel& vornel);
    ~IdleUnloader();
    IdleUnloader(const IdleUnloader&) = delete;
    IdleUnloader& operator=(const IdleUnloader&) = delete;

    static IdleUnloader& shared();

    // One more request in flight for `client`; a pending unload is called off.
    void begin(const LLMClient& client);
    // One request fewer; with none left, the unload is armed.
    void end();

    int inFlight() const { return m_inFlight; }
    bool isArmed() const { return m_timer && m_timer->isActive(); }

private:
    void arm();
    void unloadAll();
    QCoro::Task<> stopServer(LLMClient client);

    Vornel& m_vornel;
    int m_inFlight = 0;
    std::unique_ptr<ClockTimer> m_timer;
    std::map<QString, LLMClient> m_clients; // by provider|base|model
    // Gone with this: a stop still awaited then changes nothing.
    std::shared_ptr<const bool> m_life = std::make_shared<const bool>(true);
};

} // namespace nolvea

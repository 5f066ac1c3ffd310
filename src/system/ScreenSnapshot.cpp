#include "system/ScreenSnapshot.h"

#include "support/Error.h"
#include "support/Promise.h"

#include <vector>

namespace nolvea {

struct ScreenSnapshot::State {
    ScreenContext context;
    bool complete = true;
    std::vector<Promise<>> waiters;
};

ScreenSnapshot::ScreenSnapshot(ScreenContext context)
    : m_state(std::make_shared<State>()) {
    m_state->context = std::move(context);
}

ScreenSnapshot ScreenSnapshot::pending(ScreenContext partial) {
    ScreenSnapshot snapshot(std::move(partial));
    snapshot.m_state->complete = false;
    return snapshot;
}

const ScreenContext& ScreenSnapshot::context() const {
    return m_state->context;
}

bool ScreenSnapshot::isComplete() const {
    return m_state->complete;
}

void ScreenSnapshot::complete(ScreenContext whole) const {
    if (m_state->complete) return;
    m_state->context = std::move(whole);
    m_state->complete = true;
    // Kept alive across the wake-ups: a waiter may drop the last copy of the snapshot.
    const auto state = m_state;
    for (Promise<>& waiter : std::exchange(state->waiters, {}))
        waiter.resolve();
}

QCoro::Task<ScreenContext> ScreenSnapshot::completed(CancelToken token) const {
    const auto state = m_state;
    if (!state->complete) {
        Promise<> done;
        state->waiters.push_back(done);
        const auto registration = token.onCancel([done]() mutable { done.resolve(); });
        co_await done;
    }
    token.check();
    // A copy: the task moves from what it is handed, and every waiter reads the same context.
    ScreenContext whole = state->context;
    co_return whole;
}

} // namespace nolvea

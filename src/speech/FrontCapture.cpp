#include "speech/FrontCapture.h"

#include "core/AppState.h"
#include "speech/FrontApplication.h"
#include "support/Error.h"

namespace nolvea {

FrontCapture::FrontCapture(AppState& state, FrontApplication& front)
    : m_state(state)
    , m_front(front) {}

FrontCapture::~FrontCapture() {
    *m_alive = false;
}

void FrontCapture::take() {
    m_snapshot = m_front.snapshot();
    m_context = m_snapshot.context();
    m_state.setTargetAppIcon(m_context.processID != 0 ? m_front.icon(m_context.processID)
                                                      : QVariant());
    m_state.setTargetAppName(m_context.appName);
}

QCoro::Task<> FrontCapture::complete(CancelToken token) {
    const auto alive = m_alive;
    // A copy: a new request takes a snapshot of its own, and cancels this one.
    const ScreenSnapshot snapshot = m_snapshot;
    ScreenContext whole = co_await snapshot.completed(token);
    if (!*alive) throw Cancelled();
    m_context = std::move(whole);
}

} // namespace nolvea

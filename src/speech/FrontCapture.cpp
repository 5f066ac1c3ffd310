#include "speech/FrontCapture.h"

#include "core/AppState.h"
#include "speech/FrontApplication.h"
#include "support/Detached.h"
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
    const quint64 taken = ++m_taken;
    showTarget(m_context);
    // Where the application in front is still being asked for, it shows once found.
    if (m_context.processID == 0 && !m_snapshot.isComplete())
        detach(showTargetOnceRead(m_snapshot, taken), QStringLiteral("Aplicativo em frente"));
}

void FrontCapture::showTarget(const ScreenContext& context) {
    m_state.setTargetAppIcon(context.processID != 0 ? m_front.icon(context.processID) : QVariant());
    m_state.setTargetAppName(context.appName);
}

QCoro::Task<> FrontCapture::showTargetOnceRead(ScreenSnapshot snapshot, quint64 taken) {
    const auto alive = m_alive;
    const ScreenContext whole = co_await snapshot.completed();
    // A later request shows its own.
    if (!*alive || m_taken != taken) co_return;
    showTarget(whole);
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

/*
 * Keeps at most one current run, numbered by a counter that only grows. It wraps each run's task
 * so that `settled` is emitted when that task ends, whether it returns or throws.
 */
#include "speech/RequestRuns.h"

#include "support/Detached.h"

#include <QPointer>

namespace nolvea {

RequestRuns::RequestRuns(QObject* parent)
    : QObject(parent) {}

RequestRuns::~RequestRuns() = default;

void RequestRuns::start(const Work& work) {
    cancel();
    // The pre-increment makes the first run 1, so a run's number never equals another's.
    m_current = Run{CancelToken(), ++m_runs};
    detach(settle(work(m_current->token, m_current->run)), QStringLiteral("Processamento da fala"));
}

bool RequestRuns::cancel() {
    if (!m_current) return false;
    m_current->token.cancel();
    m_current.reset();
    return true;
}

void RequestRuns::interrupt() {
    if (m_current) m_current->token.cancel();
}

void RequestRuns::commit() {
    if (m_current) m_current->committed = true;
}

QCoro::Task<> RequestRuns::settle(QCoro::Task<> work) {
    // The run may outlive this object; the QPointer lets it skip the signal then, and a failure is
    // still rethrown to `detach`.
    QPointer<RequestRuns> self(this);
    try {
        co_await std::move(work);
    } catch (...) {
        if (self) Q_EMIT settled();
        throw;
    }
    if (self) Q_EMIT settled();
}

} // namespace nolvea

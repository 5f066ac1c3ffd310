#pragma once

#include "support/CancelToken.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace nolvea {

// The voice requests as they run, one at a time: each has its token and its number among the
// runs, and a new one cancels the one before. A request that has begun work that cannot be
// taken back (a paste, an action) is committed: from then on it tells what happened, cancelled
// or not. Main thread.
class RequestRuns : public QObject {
    Q_OBJECT

public:
    using Work = std::function<QCoro::Task<>(CancelToken token, int run)>;

    explicit RequestRuns(QObject* parent = nullptr);
    ~RequestRuns() override;

    // Cancels the request under way, then lets `work` run on by itself: it checks its token
    // after every wait.
    void start(const Work& work);
    // Cancels the request under way and forgets it; false when there was none.
    bool cancel();
    // Cancels the request under way but keeps it current: it tells what happened.
    void interrupt();
    void commit();
    bool isCommitted() const { return m_current && m_current->committed; }
    // Whether `run` is still the request under way (not cancelled and replaced).
    bool isCurrent(int run) const { return m_current && m_current->run == run; }

Q_SIGNALS:
    // A request's work ended, a cancelled one's too, after it wrote what it had: nothing of it
    // arrives later.
    void settled();

private:
    QCoro::Task<> settle(QCoro::Task<> work);

    struct Run {
        CancelToken token;
        int run = 0;
        bool committed = false;
    };
    std::optional<Run> m_current;
    int m_runs = 0;
};

} // namespace nolvea

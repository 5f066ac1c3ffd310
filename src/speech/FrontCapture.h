#pragma once

#include "support/CancelToken.h"
#include "system/ScreenContext.h"
#include "system/ScreenSnapshot.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace nolvea {

class AppState;
class FrontApplication;

// The front application as a request found it: read as the request begins (its name and icon
// shown at once), made whole once the snapshot completes. Main thread.
class FrontCapture {
public:
    // `front` outlives this.
    FrontCapture(AppState& state, FrontApplication& front);
    ~FrontCapture();

    // Reads the front application for a new request.
    void take();
    // Waits for the snapshot taken last to be whole, and keeps it. Throws `Cancelled` once
    // `token` fired or this went.
    QCoro::Task<> complete(CancelToken token);

    // What the snapshot held when last looked at.
    const ScreenContext& context() const { return m_context; }

private:
    void showTarget(const ScreenContext& context);
    QCoro::Task<> showTargetOnceRead(ScreenSnapshot snapshot, quint64 taken);

    AppState& m_state;
    FrontApplication& m_front;
    ScreenSnapshot m_snapshot;
    ScreenContext m_context;
    quint64 m_taken = 0; // requests that took a snapshot
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nolvea

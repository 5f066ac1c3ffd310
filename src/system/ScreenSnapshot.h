#pragma once

#include "support/CancelToken.h"
#include "system/ScreenContext.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace nolvea {

// The screen context taken as an interaction begins, with the part that is still being read:
// the accessibility layer answers in its own time, while the person speaks, and its answer
// completes this same snapshot. Copies share that part. Main thread.
class ScreenSnapshot {
public:
    // Whole already. From a context alone, too.
    ScreenSnapshot(ScreenContext context = {});

    // A snapshot whose remaining part comes through `complete`.
    static ScreenSnapshot pending(ScreenContext partial);

    // What is known so far: the whole context once complete.
    const ScreenContext& context() const;
    bool isComplete() const;
    // Completes the snapshot with the whole context; only the first call counts.
    void complete(ScreenContext whole) const;
    // The whole context, once it is there (at once when it is). Throws `Cancelled` once `token`
    // fired first.
    QCoro::Task<ScreenContext> completed(CancelToken token = {}) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace nolvea

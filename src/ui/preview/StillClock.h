#pragma once

#include "support/Clock.h"

#include <QDateTime>

#include <utility>

namespace nolvea {

// A clock whose time stands at one instant, so that everything drawn by the time (a breath, a
// pulse, an age) is drawn alike whenever it is drawn. Its timers run as the system's do.
class StillClock final : public Clock {
public:
    explicit StillClock(QDateTime at)
        : m_at(std::move(at)) {}

    QDateTime now() const override { return m_at; }

private:
    QDateTime m_at;
};

} // namespace nolvea

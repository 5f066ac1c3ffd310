#pragma once

#include "core/HistoryEntry.h"

#include <QString>

namespace nolvea {

// Where voice requests leave their trace: the history the person reads, and the agent's log.
class VoiceRecords {
public:
    virtual ~VoiceRecords() = default;

    virtual void record(const HistoryEntry& entry) = 0;
    virtual void log(const QString& line) = 0;
};

} // namespace nolvea

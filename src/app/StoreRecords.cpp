/*
 * Passes history entries and agent log lines on to the stores given at construction.
 */
#include "app/StoreRecords.h"

#include "core/AgentLog.h"
#include "core/HistoryStore.h"

namespace nolvea {

void StoreRecords::record(const HistoryEntry& entry) {
    m_history.add(entry);
}

void StoreRecords::log(const QString& line) {
    m_log.append(line);
}

} // namespace nolvea

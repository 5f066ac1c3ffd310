#pragma once

#include "speech/VoiceRecords.h"

namespace nolvea {

class AgentLog;
class HistoryStore;

// The history and the agent log kept on disk.
class StoreRecords final : public VoiceRecords {
public:
    StoreRecords(HistoryStore& history, AgentLog& log)
        : m_history(history)
        , m_log(log) {}

    void record(const HistoryEntry& entry) override;
    void log(const QString& line) override;

private:
    HistoryStore& m_history;
    AgentLog& m_log;
};

} // namespace nolvea

#pragma once

#include "speech/VoiceRecords.h"

#include <QStringList>

#include <vector>

namespace nolvea::test {

// The history and the agent log kept in memory.
class MemoryRecords : public VoiceRecords {
public:
    std::vector<HistoryEntry> history;
    QStringList logged; // the log's lines

    void record(const HistoryEntry& entry) override { history.push_back(entry); }
    void log(const QString& line) override { logged << line; }
};

} // namespace nolvea::test

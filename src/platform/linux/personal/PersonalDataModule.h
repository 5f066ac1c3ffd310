#pragma once

#include "platform/linux/personal/PersonalLayer.h"

#include <QString>

#include <chrono>
#include <mutex>

namespace nolvea {

// The personal-data module, loaded from `file` (by default `defaultFile()`) when its layer is
// first asked for, and kept for the program's life. Where it cannot be loaded (removed, damaged,
// or the desktop's libraries it needs are missing) the layer stays empty, and `error` says why.
// Main thread.
class PersonalDataModule {
public:
    // A question to the store waits at most `answerWithin`.
    PersonalDataModule(QString file, std::chrono::milliseconds answerWithin);
    PersonalDataModule(const PersonalDataModule&) = delete;
    PersonalDataModule& operator=(const PersonalDataModule&) = delete;

    // Where the program keeps the module: lib/nolvea beside the folder it runs from (the build
    // tree and an installed copy alike).
    static QString defaultFile();

    // Loads it on the first call.
    const PersonalLayer& layer();
    // Why it could not be loaded; empty when it was, or was not tried yet.
    const QString& error() const { return m_error; }

private:
    void load();

    QString m_file;
    std::chrono::milliseconds m_answerWithin;
    std::once_flag m_once;
    PersonalLayer m_layer;
    QString m_error;
};

} // namespace nolvea

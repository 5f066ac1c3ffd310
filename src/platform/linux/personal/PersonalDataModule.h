#pragma once

#include "platform/linux/personal/PersonalLayer.h"

#include <QString>

#include <mutex>

namespace nolvea {

// The personal-data module, loaded from `file` (by default `defaultFile()`) when its layer is
// first asked for, and kept for the program's life. Where it cannot be loaded (not installed, or
// the desktop's libraries it needs are missing) the layer stays empty, and the log says why: the
// person's data then stays in the data folder.
class PersonalDataModule {
public:
    explicit PersonalDataModule(QString file);
    PersonalDataModule(const PersonalDataModule&) = delete;
    PersonalDataModule& operator=(const PersonalDataModule&) = delete;

    // Where the program keeps the module: lib/nolvea beside the folder it runs from (the build
    // tree and an installed copy alike), else under the prefix it was built for.
    static QString defaultFile();

    // Loads it on the first call (main thread).
    const PersonalLayer& layer();

private:
    void load();

    QString m_file;
    std::once_flag m_once;
    PersonalLayer m_layer;
};

} // namespace nolvea

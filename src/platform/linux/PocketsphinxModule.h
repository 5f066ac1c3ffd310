#pragma once

#include "platform/linux/PocketsphinxFunctions.h"

#include <QString>

#include <mutex>

namespace nolvea {

// The pocketsphinx module, loaded from `file` (by default `defaultFile()`) when the first
// decoder is made, and kept for the program's life. Where it cannot be loaded (not installed,
// or the speech library it needs is missing) no decoder is made, and the log says why.
class PocketsphinxModule {
public:
    explicit PocketsphinxModule(QString file = {});
    PocketsphinxModule(const PocketsphinxModule&) = delete;
    PocketsphinxModule& operator=(const PocketsphinxModule&) = delete;

    // Where the program keeps the module: lib/nolvea beside the folder it runs from (the build
    // tree and an installed copy alike), else under the prefix it was built for.
    static QString defaultFile();

    // The library's functions, null when the module cannot be loaded. Loads it on the first
    // call; any thread.
    const PocketsphinxFunctions* functions();

private:
    void load();

    QString m_file;
    std::once_flag m_once;
    PocketsphinxFunctions m_functions;
    bool m_loaded = false;
};

} // namespace nolvea

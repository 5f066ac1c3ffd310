#pragma once

#include <QString>

namespace nolvea {

// A module of the program's own (lib/nolvea/…), loaded on first use and never closed: the
// objects and code it hands out live until the program ends.
class ProgramModule {
public:
    // Where the module `name` ("nolvea-personal.so") is: lib/nolvea beside the program's own
    // folder, in its build, an installed copy and an unpacked release alike; never elsewhere.
    // Any thread.
    static QString defaultFile(const QString& name);

    // The module's entry `symbol` in `file`, or null with the reason (a missing file, or the
    // loader's words) in `error`.
    static void* entry(const QString& file, const char* symbol, QString& error);
};

} // namespace nolvea

#pragma once

#include <QString>

namespace nolvea {

// A module of the program's own (lib/nolvea/…), loaded on first use and never closed: the
// objects and code it hands out live until the program ends.
class ProgramModule {
public:
    // Where the module `name` ("nolvea-personal.so") is: beside the program when it runs from
    // its build or an unpacked release, else under the install prefix.
    static QString defaultFile(const QString& name);

    // The module's entry `symbol` in `file`, or null with the loader's reason in `error`.
    static void* entry(const QString& file, const char* symbol, QString& error);
};

} // namespace nolvea

#pragma once

#include <QString>

namespace nolvea {

// One source of Evolution Data Server's registry, as the key file it publishes on the session
// bus (the "Data" of each source object) describes it.
struct EdsSourceData {
    QString uid;
    QString parent;
    QString name;        // in the person's language where the file has it
    bool enabled = true; // itself only; the sources above it count too
    bool calendar = false;
    bool collection = false;
    QString backend; // of the account (collection), or of the calendar

    // `locale` as "pt_BR".
    static EdsSourceData parse(const QString& uid, const QString& keyFile, const QString& locale);
};

} // namespace nolvea

#pragma once

#include <QString>

namespace nolvea::test {

// Writes, in `folder`, the configuration of a session bus that listens there and starts no
// service but those in `services` (none when empty), so that a test's bus never wakes what the
// desktop happens to have installed (portals, keyrings). Returns the file's path, or an empty
// string where it could not be written.
QString writeBusConfig(const QString& folder, const QString& services = {});

} // namespace nolvea::test

#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace nolvea {

// What the updater needs to know about the running program and its surroundings. The shared
// updater takes it from the distribution values and the running process; tests give their
// own site, build, key, application root and time-outs.
struct UpdaterSetup {
    std::optional<QUrl> siteURL;
    QString version;
    qint64 build = 0;
    QString publicKey;      // base64url Ed25519 public key
    QString executablePath; // the running program, "<root>/bin/nolvea"
    qint64 processId = 0;   // the process the replacement waits for
    QString osReleasePath = QStringLiteral("/etc/os-release");
    std::chrono::milliseconds manifestTimeout{20000}; // without any data arriving
    std::chrono::milliseconds downloadTimeout{60000};
    // Whole transfers: a manifest is a few hundred bytes, a release some tens of megabytes.
    std::chrono::milliseconds manifestDeadline{60000};
    std::chrono::milliseconds downloadDeadline{30 * 60000};
    qint64 manifestBytes = 64 * 1024;
    qint64 archiveBytes = 512 * 1024 * 1024; // also when the server announces more
    std::function<void()> terminate;         // ends the program after the hand-over

    static UpdaterSetup fromDistribution();
};

} // namespace nolvea

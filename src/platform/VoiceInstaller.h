#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nolvea {

// Why voices were not installed.
enum class VoiceInstallError {
    noInstaller, // nothing in the session installs software
    declined,    // the person said no in the installer
    failed,      // the installer tried and could not
};

struct VoiceInstallFailure {
    VoiceInstallError error;
    QString detail; // the installer's own words, when it gave any

    // What the person reads; empty when there is nothing to tell (they declined themselves).
    QString message() const;
};

// Fetches more voices for the desktop's synthesizer as software packages, through the
// session's software installer, which asks the person before it installs anything. Main thread.
class VoiceInstaller {
public:
    using Done = std::function<void(std::optional<VoiceInstallFailure>)>;

    virtual ~VoiceInstaller() = default;
    // Whether an installer would answer.
    virtual bool isAvailable() = 0;
    // Asks for `packages`; `done` runs once, on the main thread, when the installer is through
    // (which takes as long as the person and the download take).
    virtual void install(const QStringList& packages, Done done) = 0;
};

} // namespace nolvea

#pragma once

#include "platform/VoiceInstaller.h"

#include <QObject>

namespace nolvea {

// Installs voice packages through the session's software installer, the one that answers
// PackageKit's session interface (it confirms with the person, downloads and reports).
class PackageKitVoiceInstaller final : public QObject, public VoiceInstaller {
public:
    bool isAvailable() override;
    // A call still running when the installer is destroyed never calls `done`.
    void install(const QStringList& packages, Done done) override;
};

} // namespace nolvea

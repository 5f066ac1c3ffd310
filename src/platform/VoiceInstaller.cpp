/*
 * Turns a voice-install failure into the Portuguese text the person reads, using the installer's
 * trimmed detail when it gave any and nothing when they declined.
 */
#include "platform/VoiceInstaller.h"

namespace nolvea {

QString VoiceInstallFailure::message() const {
    switch (error) {
    case VoiceInstallError::noInstaller:
        return QStringLiteral("Nenhum instalador de programas responde nesta sessão.");
    case VoiceInstallError::declined:
        return {};
    case VoiceInstallError::failed:
        if (detail.trimmed().isEmpty()) return QStringLiteral("Não foi possível baixar as vozes.");
        return QStringLiteral("Não foi possível baixar as vozes: %1").arg(detail.trimmed());
    }
    return {};
}

} // namespace nolvea

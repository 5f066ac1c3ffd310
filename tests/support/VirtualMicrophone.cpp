#include "support/VirtualMicrophone.h"

#include <QProcess>

namespace nolvea::test {

namespace {
// The player, and what it is given.
const QString kPlayer = QStringLiteral("nice");

QStringList arguments(const QString& rawFile) {
    // Asking for low latency leaves the player a few milliseconds to refill: on a busy machine
    // it would fall behind and the microphone would hear gaps of silence inside the words.
    // Ahead of the other programs it keeps up; where it may not be (not root), nice says so
    // and plays at the usual priority.
    return {QStringLiteral("-n"), QStringLiteral("-10"), QStringLiteral("paplay"),
            QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
            QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
            // A null sink with no stream asking for low latency renders in blocks of seconds,
            // and its monitor, the microphone, hands them on just as late.
            QStringLiteral("--latency-msec=20"),
            QStringLiteral("--device=") + qEnvironmentVariable("NOLVEA_TEST_SINK"), rawFile};
}
} // namespace

bool VirtualMicrophone::isAvailable() {
    return qEnvironmentVariableIsSet("PULSE_SERVER") &&
           qEnvironmentVariableIsSet("NOLVEA_TEST_SINK");
}

bool VirtualMicrophone::play(const QString& rawFile) {
    return QProcess::startDetached(kPlayer, arguments(rawFile));
}

bool VirtualMicrophone::playAndWait(const QString& rawFile) {
    return QProcess::execute(kPlayer, arguments(rawFile)) == 0;
}

} // namespace nolvea::test

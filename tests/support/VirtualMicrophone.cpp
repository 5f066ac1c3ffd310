#include "support/VirtualMicrophone.h"

#include <QProcess>

namespace nolvea::test {

namespace {
// The player, and what it is given.
const QString kPlayer = QStringLiteral("nice");

QStringList arguments(const QString& rawFile) {
    // The player keeps a second of sound at the server, which asks for the next half second
    // once half of it has played: a busy machine may keep the player, or the server's own main
    // thread, off the processor for almost half a second before the sink runs dry. Run dry, it
    // plays silence, and the microphone hears a gap inside a word that the recogniser takes
    // for other words. With the server's default for low latency the player had 10 ms to
    // answer, which two loaded cores missed often.
    // Ahead of the other programs it answers sooner still; where it may not be (not root),
    // nice says so and plays at the usual priority.
    return {QStringLiteral("-n"), QStringLiteral("-10"), QStringLiteral("paplay"),
            QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
            QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
            // The sink is asked for the latency the buffer leaves beyond two refills, 10 ms: a
            // null sink with no stream asking for low latency renders in blocks of seconds,
            // and its monitor, the microphone, hands them on just as late.
            QStringLiteral("--latency-msec=1000"), QStringLiteral("--process-time-msec=490"),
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

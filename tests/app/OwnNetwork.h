#pragma once

// A network of its own for a program the test starts, so that a fixed port it listens on is
// free whatever else runs on this machine.

#include <QProcess>
#include <QStringList>

namespace nolvea::test {

// The command line that runs a program in a network namespace of its own, its loopback up: the
// program and its arguments follow it. Empty where namespaces cannot be made; the program then
// runs plainly. The program keeps the process id the wrapper started with.
inline QStringList ownNetwork() {
    const QStringList wrapper{"unshare", "-n", "sh", "-c", R"(ip link set lo up && exec "$@")",
                              "sh"};
    QProcess probe;
    probe.start(wrapper.first(), wrapper.mid(1) + QStringList{"true"});
    if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
        probe.exitCode() == 0)
        return wrapper;
    return {};
}

} // namespace nolvea::test

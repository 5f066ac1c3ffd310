#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace nolvea::test {

// A headless compositor a test runs: a folder of its own with a private runtime folder, a home
// and its log, and a file its start-up command writes the sockets into, in one step, once they
// are up. It ends with the object.
class CompositorProcess {
public:
    struct Sockets {
        QString wayland; // the socket's whole path
        QString x11;     // XWayland's display
        QString xauthority;
    };

    // `name` names the folder and the log ("kwin" gives nolvea-kwin-… and kwin.log).
    explicit CompositorProcess(const QString& name);
    ~CompositorProcess();
    CompositorProcess(const CompositorProcess&) = delete;
    CompositorProcess& operator=(const CompositorProcess&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString root() const { return m_folder.path(); }
    // HOME, XDG_RUNTIME_DIR and PATH for the compositor.
    QProcessEnvironment environment() const;
    // The shell command that writes the sockets the compositor gives it into the ready file.
    QString reportSockets() const;
    // Starts `program` and waits up to `patience` for its sockets; none, with `failure()` saying
    // why and what the compositor logged, when it ends or takes longer.
    std::optional<Sockets> start(const QString& program, const QStringList& arguments,
                                 const QProcessEnvironment& environment, int patience);
    QString failure() const { return m_failure; }

    // What a program of the session sees.
    static QProcessEnvironment sessionEnvironment(const Sockets& sockets);

private:
    QString m_name;
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_patience = 0;
    QString m_failure;
};

} // namespace nolvea::test

#pragma once

#include "platform/Launcher.h"

#include <memory>

namespace nolvea {

class DesktopApplications;
class DesktopEntry;
class EwmhFrontWindowReader;

// Opens things the freedesktop way: default applications from the mimeapps lists, programs
// from .desktop files, started directly (no shell) and detached from us. An application that
// already runs is brought forward instead: its windows are known by the class its desktop
// entry names (or implies) or by the program their process runs.
class XdgLauncher final : public Launcher {
public:
    XdgLauncher();
    ~XdgLauncher() override;

    void openFile(const QString& path) override;
    QCoro::Task<> revealFile(QString path) override;
    void openURL(const QUrl& url) override;
    QCoro::Task<> openApplication(QString name) override;

private:
    // Whether the process `processID` runs the program of `entry`.
    static bool runsProgramOf(const DesktopEntry& entry, qint32 processID);
    static void launch(const DesktopEntry& entry, const QStringList& targets);

    std::unique_ptr<EwmhFrontWindowReader> m_windows;
};

} // namespace nolvea

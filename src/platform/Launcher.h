#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace nolvea {

// Opens things with the desktop's applications. Every operation either started something or
// throws `LaunchError`: nothing fails silently.
class Launcher {
public:
    virtual ~Launcher() = default;

    // Opens an existing file or folder with its default application.
    virtual void openFile(const QString& path) = 0;
    // Shows an existing file or folder selected in the file manager (or its folder opened).
    // The event loop runs while the file manager is asked.
    virtual QCoro::Task<> revealFile(QString path) = 0;
    // Opens an address with the application registered for its scheme.
    virtual void openURL(const QUrl& url) = 0;
    // Brings the installed application known by `name` to the front when it runs, and starts
    // it otherwise. The event loop runs while the window manager is asked.
    virtual QCoro::Task<> openApplication(QString name) = 0;
};

} // namespace nolvea

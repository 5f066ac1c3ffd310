#pragma once

#include "platform/Launcher.h"

#include <QList>

namespace nolvea::test {

// Records the addresses it is asked to open: no browser runs in a test.
class FakeLauncher final : public Launcher {
public:
    void openFile(const QString&) override {}
    QCoro::Task<> revealFile(QString) override { co_return; }
    void openURL(const QUrl& url) override { opened << url; }
    QCoro::Task<> openApplication(QString) override { co_return; }
    QList<QUrl> opened;
};

} // namespace nolvea::test

#include "platform/linux/DesktopAccountSettings.h"

#include "support/Required.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace nolvea {

namespace {

struct Row {
    Required<const char*> desktop; // as XDG_CURRENT_DESKTOP names it
    Required<const char*> program;
    Required<const char*> page;
};

constexpr Row kRows[] = {
    {.desktop = "GNOME", .program = "gnome-control-center", .page = "online-accounts"},
    {.desktop = "KDE", .program = "systemsettings", .page = "kcm_kaccounts"},
};

} // namespace

bool DesktopAccountSettings::open() {
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const Row& row : kRows) {
        if (!desktops.contains(QLatin1String(*row.desktop), Qt::CaseInsensitive)) continue;
        const QString program = QStandardPaths::findExecutable(QLatin1String(*row.program));
        if (program.isEmpty()) continue;
        return QProcess::startDetached(program, {QLatin1String(*row.page)});
    }
    return false;
}

} // namespace nolvea

/*
 * Opens the online accounts page of the running desktop's settings program. It takes the first row
 * of kRows whose desktop is named in XDG_CURRENT_DESKTOP and whose program is found on PATH. That
 * program is launched detached, with its page as the only argument, and the row's title and steps
 * are returned for the person to follow.
 */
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
    // As the program and its page read in Brazilian Portuguese.
    Required<const char*> title;
    Required<const char*> steps;
};

constexpr Row kRows[] = {
    {.desktop = "GNOME",
     .program = "gnome-control-center",
     .page = "online-accounts",
     .title = "Configurações",
     .steps = "Contas on-line › Google"},
    {.desktop = "KDE",
     .program = "systemsettings",
     .page = "kcm_kaccounts",
     .title = "Configurações do Sistema",
     .steps = "Contas online › Adicionar nova conta › Google"},
};

} // namespace

std::optional<AccountSettings::Opened> DesktopAccountSettings::open() {
    // The variable may hold several names separated by colons, such as "ubuntu:GNOME", and each is
    // compared without case. An unset variable gives an empty list, so no row matches.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    for (const Row& row : kRows) {
        if (!desktops.contains(QLatin1String(*row.desktop), Qt::CaseInsensitive)) continue;
        const QString program = QStandardPaths::findExecutable(QLatin1String(*row.program));
        if (program.isEmpty()) continue;
        // A failed launch ends the search rather than trying a later row.
        if (!QProcess::startDetached(program, {QLatin1String(*row.page)})) return std::nullopt;
        return Opened{QString::fromUtf8(*row.title), QString::fromUtf8(*row.steps)};
    }
    return std::nullopt;
}

} // namespace nolvea

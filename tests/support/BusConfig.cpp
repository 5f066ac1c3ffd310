#include "support/BusConfig.h"

#include <QDir>
#include <QFile>

namespace nolvea::test {

QString writeBusConfig(const QString& folder, const QString& services) {
    if (!QDir().mkpath(folder)) return {};
    const QString servicedir = services.isEmpty()
                                   ? QString()
                                   : QStringLiteral("<servicedir>%1</servicedir>").arg(services);
    QFile config(folder + QStringLiteral("/sessao.conf"));
    if (!config.open(QIODevice::WriteOnly)) return {};
    config.write(QStringLiteral(
                     "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                     "<auth>EXTERNAL</auth>%2<policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n")
                     .arg(folder, servicedir)
                     .toUtf8());
    return config.error() == QFileDevice::NoError ? config.fileName() : QString();
}

} // namespace nolvea::test

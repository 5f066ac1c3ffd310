/*
 * Writes a D-Bus session bus configuration as sessao.conf in the given folder: the bus listens on
 * a Unix socket in that folder, authenticates with EXTERNAL, lets any connection own any name,
 * send to any destination and eavesdrop, and carries raised limits.
 */
#include "support/BusConfig.h"

#include <QDir>
#include <QFile>

namespace nolvea::test {

namespace {

// Those of a desktop's session bus, meant never to be reached: a test may have thousands of
// calls under way at once.
const QString kLimits =
    QStringLiteral("<limit name=\"max_incoming_bytes\">1000000000</limit>"
                   "<limit name=\"max_outgoing_bytes\">1000000000</limit>"
                   "<limit name=\"max_message_size\">1000000000</limit>"
                   "<limit name=\"max_names_per_connection\">50000</limit>"
                   "<limit name=\"max_match_rules_per_connection\">50000</limit>"
                   "<limit name=\"max_replies_per_connection\">50000</limit>");

} // namespace

QString writeBusConfig(const QString& folder, const QString& services) {
    // mkpath also succeeds when the folder already exists; opening WriteOnly then truncates an
    // older file.
    if (!QDir().mkpath(folder)) return {};
    // With no services the %2 slot is filled with an empty string, so the bus gets no servicedir
    // element and starts nothing on demand.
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
                     "<allow own=\"*\"/></policy>%3</busconfig>\n")
                     .arg(folder, servicedir, kLimits)
                     .toUtf8());
    // Any error recorded while writing gives an empty string instead of the path.
    return config.error() == QFileDevice::NoError ? config.fileName() : QString();
}

} // namespace nolvea::test

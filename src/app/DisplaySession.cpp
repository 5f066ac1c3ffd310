/*
 * Gathers the display-related environment once, then decides from that snapshot alone whether the
 * application can open windows and which Qt platform to request. current fills the Environment,
 * including a probe of the named X server, and judge turns it into a Verdict carrying one of the
 * three messages when starting is refused.
 */
#include "app/DisplaySession.h"

#include "platform/linux/X11Display.h"

#include <QDir>
#include <QLibraryInfo>

namespace nolvea {

QString DisplaySession::noDisplayMessage() {
    return QStringLiteral("A Nolvea precisa de uma sessão de área de trabalho X11, e nenhuma tela "
                          "foi encontrada (DISPLAY está vazio). Abra a Nolvea de dentro da sessão "
                          "gráfica.");
}

QString DisplaySession::unreachableMessage(const QString& display) {
    return QStringLiteral("A Nolvea precisa de uma sessão de área de trabalho X11, mas a tela "
                          "\"%1\" não respondeu.")
        .arg(display);
}

QString DisplaySession::noXWaylandMessage() {
    return QStringLiteral("Sessão Wayland sem XWayland: a Nolvea mostra suas janelas e seus avisos "
                          "pelo XWayland, que não respondeu nesta sessão. Instale o XWayland "
                          "(pacote xwayland) ou ative-o no seu ambiente, e abra a Nolvea de "
                          "novo.");
}

DisplaySession::Verdict DisplaySession::judge(const Environment& env) {
    // Only the part before the first colon counts, trimmed: "xcb:opts" gives "xcb", and
    // "wayland-egl" keeps its wayland prefix.
    const QString platform = env.qpaPlatform.section(u':', 0, 0).trimmed();
    const bool wayland = !env.waylandDisplay.isEmpty() || env.sessionType == u"wayland";
    // A platform without a screen (offscreen, vnc, …) was chosen on purpose.
    if (!platform.isEmpty() && platform != u"xcb" && !platform.startsWith(u"wayland"))
        return {true, {}, {}};
    // Native Wayland windows, asked for by a variable set for every Qt program, would be tiled
    // and take the focus: the overlays stand on XWayland whatever it says.
    if (!env.display.isEmpty() && env.x11Reachable)
        return {true, {}, platform == u"xcb" ? QByteArray() : QByteArray("xcb")};
    // A Wayland session is checked before DISPLAY, so a failed XWayland reports the XWayland
    // message rather than the unreachable one.
    if (wayland) return {false, noXWaylandMessage(), {}};
    if (!env.display.isEmpty()) return {false, unreachableMessage(env.display), {}};
    return {false, noDisplayMessage(), {}};
}

DisplaySession::Environment DisplaySession::current() {
    Environment env;
    env.display = qEnvironmentVariable("DISPLAY");
    env.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    env.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    env.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!env.display.isEmpty()) {
        // The display is only probed, and whatever open returns goes out of scope at the end of
        // this block.
        auto opened = X11Display::open(env.display.toLocal8Bit());
        env.x11Reachable = std::holds_alternative<std::unique_ptr<X11Display>>(opened);
    }
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
    // The check looks for a Wayland platform plugin file in Qt's installed platforms folder.
    env.waylandPluginInstalled =
        !plugins.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty();
    return env;
}

} // namespace nolvea

#include "support/KwinSession.h"

#include "support/Async.h"
#include "support/fake-input-client-protocol.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstring>
#include <wayland-client.h>

// The fake input protocol's tables, with C linkage (its header declared them above).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
extern "C" {
#include "support/fake-input-protocol.inc"
}
#pragma GCC diagnostic pop

namespace nolvea::test {

namespace {

// How long KWin and its XWayland may take to come up on a loaded machine; only a fault takes
// this long.
constexpr int kKwinPatience = 60'000;

} // namespace

// The person's keyboard: KWin's fake input, which passes keys through the compositor's own
// input handling as a real keyboard's, kept for the session's life.
class KwinSession::Keyboard {
public:
    explicit Keyboard(const QString& socket) {
        m_display = wl_display_connect(socket.toUtf8().constData());
        if (!m_display) return;
        wl_registry* registry = wl_display_get_registry(m_display);
        static constexpr wl_registry_listener listener{
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t version) {
                auto* self = static_cast<Keyboard*>(data);
                // Keys came with the fourth version.
                if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
                    version >= 4)
                    self->m_input = static_cast<org_kde_kwin_fake_input*>(
                        wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, 4));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(m_display);
        if (!m_input) return;
        org_kde_kwin_fake_input_authenticate(m_input, "nolvea-tests", "the person's keyboard");
        m_ready = wl_display_roundtrip(m_display) >= 0;
    }
    ~Keyboard() {
        if (m_display) wl_display_disconnect(m_display);
    }
    bool isReady() const { return m_ready; }

    bool key(uint32_t code, bool ctrl) {
        constexpr uint32_t leftCtrl = 29; // KEY_LEFTCTRL
        constexpr uint32_t pressed = 1, released = 0;
        if (ctrl) org_kde_kwin_fake_input_keyboard_key(m_input, leftCtrl, pressed);
        org_kde_kwin_fake_input_keyboard_key(m_input, code, pressed);
        org_kde_kwin_fake_input_keyboard_key(m_input, code, released);
        if (ctrl) org_kde_kwin_fake_input_keyboard_key(m_input, leftCtrl, released);
        return wl_display_roundtrip(m_display) >= 0;
    }

private:
    wl_display* m_display = nullptr;
    org_kde_kwin_fake_input* m_input = nullptr;
    bool m_ready = false;
};

KwinSession::KwinSession() {
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty() || !m_compositor.isValid()) {
        m_failure = QStringLiteral("kwin_wayland is not installed");
        return;
    }
    if (!m_bus.isReady()) {
        m_failure = QStringLiteral("no session bus for KWin");
        return;
    }
    const QString bin = m_compositor.root() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // The installed program carries a file capability, which a container that may not grant
    // it refuses to run; a copy carries none. The name stays: KWin loads its own Qt platform
    // only into a program of that name.
    const QString kwin = bin + QStringLiteral("/kwin_wayland");
    if (!QFile::copy(installed, kwin)) {
        m_failure = QStringLiteral("no room for a copy of kwin_wayland");
        return;
    }

    QProcessEnvironment env = m_compositor.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // The test's keyboard is a program without a desktop file naming the fake input.
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    // The program KWin starts once XWayland is up tells the sockets.
    const auto sockets = m_compositor.start(
        kwin,
        {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--socket"),
         QStringLiteral("wayland-kwin"), QStringLiteral("--no-lockscreen"),
         QStringLiteral("--no-global-shortcuts"), QStringLiteral("--no-kactivities"),
         QStringLiteral("--width"), QStringLiteral("1920"), QStringLiteral("--height"),
         QStringLiteral("1080"), QStringLiteral("sh -c '%1'").arg(m_compositor.reportSockets())},
        env, kKwinPatience);
    if (!sockets) {
        m_failure = m_compositor.failure();
        return;
    }
    m_keyboard = std::make_unique<Keyboard>(sockets->wayland);
    if (!m_keyboard->isReady()) {
        m_failure = QStringLiteral("KWin offered no fake input for the keyboard");
        return;
    }
    m_sockets = sockets;
}

// The keyboard's connection goes before the compositor.
KwinSession::~KwinSession() {
    m_keyboard.reset();
}

QProcessEnvironment KwinSession::environment() const {
    return m_sockets ? CompositorProcess::sessionEnvironment(*m_sockets) : QProcessEnvironment();
}

bool KwinSession::key(quint32 code, bool ctrl) {
    return m_keyboard && m_keyboard->key(code, ctrl);
}

} // namespace nolvea::test

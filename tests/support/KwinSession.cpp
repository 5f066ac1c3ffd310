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

KwinSession::KwinSession()
    : m_folder(QDir::tempPath() + QStringLiteral("/nolvea-kwin-XXXXXX")) {
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (installed.isEmpty() || !m_folder.isValid()) {
        m_failure = QStringLiteral("kwin_wayland is not installed");
        return;
    }
    if (!m_bus.isReady()) {
        m_failure = QStringLiteral("no session bus for KWin");
        return;
    }
    const QString root = m_folder.path();
    const QString runtime = root + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + QStringLiteral("/home"));
    QDir().mkpath(root + QStringLiteral("/bin"));
    // The installed program carries a file capability, which a container that may not grant
    // it refuses to run; a copy carries none. The name stays: KWin loads its own Qt platform
    // only into a program of that name.
    const QString kwin = root + QStringLiteral("/bin/kwin_wayland");
    if (!QFile::copy(installed, kwin)) {
        m_failure = QStringLiteral("no room for a copy of kwin_wayland");
        return;
    }
    const QString ready = root + QStringLiteral("/ready");

    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // The test's keyboard is a program without a desktop file naming the fake input.
    env.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    m_kwin = std::make_unique<QProcess>();
    m_kwin->setProcessEnvironment(env);
    m_kwin->setStandardOutputFile(root + QStringLiteral("/kwin.log"));
    m_kwin->setStandardErrorFile(root + QStringLiteral("/kwin.log"), QIODevice::Append);
    // The program KWin starts once XWayland is up tells the sockets, through a file written
    // in one step.
    m_kwin->start(
        kwin, {QStringLiteral("--virtual"), QStringLiteral("--xwayland"),
               QStringLiteral("--socket"), QStringLiteral("wayland-kwin"),
               QStringLiteral("--no-lockscreen"), QStringLiteral("--no-global-shortcuts"),
               QStringLiteral("--no-kactivities"), QStringLiteral("--width"),
               QStringLiteral("1920"), QStringLiteral("--height"), QStringLiteral("1080"),
               QStringLiteral("sh -c 'printf \"%s\\n%s\\n%s\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
                              "\"$XAUTHORITY\" >%1.part && mv %1.part %1'")
                   .arg(ready)});
    if (!m_kwin->waitForStarted(kKwinPatience)) {
        m_failure = QStringLiteral("kwin_wayland did not start");
        return;
    }
    const bool up =
        spinUntil([&] { return QFile::exists(ready) || m_kwin->state() == QProcess::NotRunning; },
                  kKwinPatience);
    QFile answer(ready);
    if (!up || !answer.open(QIODevice::ReadOnly)) {
        QFile log(root + QStringLiteral("/kwin.log"));
        log.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("KWin did not come up: ") + QString::fromUtf8(log.readAll());
        return;
    }
    const QStringList lines = QString::fromUtf8(answer.readAll()).split(u'\n');
    const QString wayland =
        lines.value(0).startsWith(u'/') ? lines.value(0) : runtime + u'/' + lines.value(0);
    m_x11 = lines.value(1);
    m_xauthority = lines.value(2);
    m_keyboard = std::make_unique<Keyboard>(wayland);
    if (!m_keyboard->isReady()) {
        m_failure = QStringLiteral("KWin offered no fake input for the keyboard");
        return;
    }
    m_wayland = wayland;
}

KwinSession::~KwinSession() {
    m_keyboard.reset();
    if (!m_kwin || m_kwin->state() == QProcess::NotRunning) return;
    m_kwin->terminate();
    if (!m_kwin->waitForFinished(kKwinPatience)) {
        m_kwin->kill();
        m_kwin->waitForFinished(kKwinPatience);
    }
}

QProcessEnvironment KwinSession::environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    env.insert(QStringLiteral("DISPLAY"), m_x11);
    if (!m_xauthority.isEmpty()) env.insert(QStringLiteral("XAUTHORITY"), m_xauthority);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return env;
}

bool KwinSession::key(quint32 code, bool ctrl) {
    return m_keyboard && m_keyboard->key(code, ctrl);
}

} // namespace nolvea::test

/*
 * Starts a headless sway in a temporary folder of its own, waits until the line its configuration
 * runs writes the Wayland and X11 display names into a ready file, then connects a Devices object
 * to that Wayland socket to make a virtual keyboard and pointer. IPC queries go through `swaymsg`
 * on the `sway-ipc.*.sock` socket found in the runtime folder, and `collect` flattens the returned
 * tree into window records. Every failing step of the constructor sets `m_failure` and returns
 * before `m_wayland` is set, so `isReady()` is true only when all of them succeeded.
 */
#include "support/SwaySession.h"

#include "platform/linux/wayland/virtual-keyboard-unstable-v1-client-protocol.h"
#include "support/Async.h"
#include "support/wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

// The pointer protocol's tables, with C linkage (its header declared them above).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
extern "C" {
#include "support/wlr-virtual-pointer-unstable-v1-protocol.inc"
}
#pragma GCC diagnostic pop

namespace nolvea::test {

namespace {

// How long the compositor may take to come up on a loaded machine; only a fault takes this
// long.
constexpr int kPatience = 60'000;
const QSize kScreen{1920, 1080};

// Walks the tree depth first: a node with a positive "pid" counts as a window, and its own
// children are still walked. When "app_id" is empty, as for an XWayland window, the X11 class from
// "window_properties" stands in, so {"app_id": "", "window_properties": {"class": "xterm"}} gives
// "app": "xterm".
void collect(const QJsonObject& node, QJsonArray& out) {
    if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("pid")).toInt() > 0) {
        const QJsonObject properties = node.value(QStringLiteral("window_properties")).toObject();
        QString app = node.value(QStringLiteral("app_id")).toString();
        if (app.isEmpty()) app = properties.value(QStringLiteral("class")).toString();
        out.append(QJsonObject{{"app", app},
                               {"shell", node.value(QStringLiteral("shell"))},
                               {"pid", node.value(QStringLiteral("pid"))},
                               {"focused", node.value(QStringLiteral("focused"))},
                               {"name", node.value(QStringLiteral("name"))},
                               {"rect", node.value(QStringLiteral("rect"))}});
    }
    // Tiled children sit under "nodes" and floating ones under "floating_nodes"; both are walked,
    // tiled first, so floating windows come after their siblings.
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            collect(child.toObject(), out);
}

} // namespace

// The person's keyboard and pointer: virtual ones, the keyboard with an ordinary map, kept for
// the session's life.
class SwaySession::Devices {
public:
    // Binds the globals in one roundtrip, hands the compositor a keymap through a memory file,
    // then creates the keyboard and pointer; any early return leaves `m_ready` false.
    explicit Devices(const QString& socket) {
        m_display = wl_display_connect(socket.toUtf8().constData());
        if (!m_display) return;
        wl_registry* registry = wl_display_get_registry(m_display);
        static constexpr wl_registry_listener listener{
            [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                auto* self = static_cast<Devices*>(data);
                // Only the first seat announced is bound; the keyboard and pointer both attach to
                // it.
                if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_seat)
                    self->m_seat =
                        static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
                if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
                    self->m_keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
                        wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
                if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
                    self->m_pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
                        wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
            },
            [](void*, wl_registry*, uint32_t) {}};
        wl_registry_add_listener(registry, &listener, this);
        // The roundtrip makes the compositor announce every global, so the three pointers below
        // are filled or missing for good.
        wl_display_roundtrip(m_display);
        if (!m_seat || !m_keyboards || !m_pointers) return;
        static constexpr std::string_view keymap =
            "xkb_keymap { xkb_keycodes { include \"evdev\" }; xkb_types { include "
            "\"complete\" }; xkb_compatibility { include \"complete\" }; xkb_symbols { "
            "include \"pc+us\" }; };";
        // The keyboard protocol takes its map as a file descriptor, hence a memory file;
        // MFD_CLOEXEC keeps it out of child processes.
        const int fd = memfd_create("teclado-da-pessoa", MFD_CLOEXEC);
        // Writing size() + 1 bytes sends the literal's terminating NUL too, and the size given to
        // the keymap request counts it as well.
        if (fd < 0 || ::write(fd, keymap.data(), keymap.size() + 1) < 0) return;
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboards, m_seat);
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       uint32_t(keymap.size() + 1));
        ::close(fd);
        m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_pointers, m_seat);
        // The last roundtrip confirms the compositor took the keymap, keyboard and pointer without
        // a protocol error.
        m_ready = wl_display_roundtrip(m_display) >= 0;
    }
    ~Devices() {
        if (m_display) wl_display_disconnect(m_display);
    }
    bool isReady() const { return m_ready; }

    // The absolute position is given against the screen's extent, so (960, 540) with 1920 × 1080
    // lands in the middle. Each event ends with a frame, so motion, press and release reach
    // clients as three separate steps.
    bool click(const QPoint& at, const QSize& screen) {
        constexpr uint32_t left = 0x110; // BTN_LEFT
        zwlr_virtual_pointer_v1_motion_absolute(m_pointer, 0, uint32_t(at.x()), uint32_t(at.y()),
                                                uint32_t(screen.width()),
                                                uint32_t(screen.height()));
        zwlr_virtual_pointer_v1_frame(m_pointer);
        zwlr_virtual_pointer_v1_button(m_pointer, 0, left, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(m_pointer);
        zwlr_virtual_pointer_v1_button(m_pointer, 0, left, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(m_pointer);
        // The roundtrip returns only once the compositor has handled the click, so a test may look
        // at its effect at once.
        return wl_display_roundtrip(m_display) >= 0;
    }

    // With `ctrl`, the order is Ctrl press, modifiers set, key press and release, Ctrl release,
    // modifiers cleared, so clients see Control held for the whole key.
    bool key(uint32_t code, bool ctrl) {
        constexpr uint32_t leftCtrl = 29; // KEY_LEFTCTRL
        constexpr uint32_t ctrlMask = 4;  // Control in the ordinary map
        const auto press = [&](uint32_t c, uint32_t state) {
            // `m_time` goes up by one per event, shared with keyState, so timestamps always
            // increase across calls.
            zwp_virtual_keyboard_v1_key(m_keyboard, ++m_time, c, state);
        };
        if (ctrl) {
            press(leftCtrl, WL_KEYBOARD_KEY_STATE_PRESSED);
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, ctrlMask, 0, 0, 0);
        }
        press(code, WL_KEYBOARD_KEY_STATE_PRESSED);
        press(code, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (ctrl) {
            press(leftCtrl, WL_KEYBOARD_KEY_STATE_RELEASED);
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, 0, 0, 0, 0);
        }
        return wl_display_roundtrip(m_display) >= 0;
    }

    // Sends one event only; a key pressed here stays down until a later call releases it.
    bool keyState(uint32_t code, bool down) {
        zwp_virtual_keyboard_v1_key(m_keyboard, ++m_time, code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                         : WL_KEYBOARD_KEY_STATE_RELEASED);
        return wl_display_roundtrip(m_display) >= 0;
    }

private:
    uint32_t m_time = 0;
    wl_display* m_display = nullptr;
    wl_seat* m_seat = nullptr;
    zwp_virtual_keyboard_manager_v1* m_keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* m_pointers = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
    bool m_ready = false;
};

// Each failure below names its cause in `m_failure`, which the header exposes through `failure()`.
SwaySession::SwaySession()
    : m_folder(QDir::tempPath() + QStringLiteral("/nolvea-sway-XXXXXX")) {
    const QString sway = QStandardPaths::findExecutable(QStringLiteral("sway"));
    if (sway.isEmpty() || !m_folder.isValid()) {
        m_failure = QStringLiteral("sway is not installed");
        return;
    }
    const QString root = m_folder.path();
    const QString runtime = root + QStringLiteral("/run");
    QDir().mkpath(runtime);
    // The runtime folder is readable by its owner alone, as XDG_RUNTIME_DIR is expected to be.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + QStringLiteral("/home"));
    const QString ready = root + QStringLiteral("/ready");
    QFile config(root + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_failure = QStringLiteral("no room for sway's configuration");
        return;
    }
    // Its own programs learn the sockets from it; so does this test, through a file written in
    // one step.
    config.write(QStringLiteral("xwayland enable\n"
                                "output HEADLESS-1 resolution 1920x1080\n"
                                "exec sh -c 'printf \"%s\\n%s\\n\" \"$WAYLAND_DISPLAY\" "
                                "\"$DISPLAY\" >%1.part && mv %1.part %1'\n")
                     .arg(ready)
                     .toUtf8());
    config.close();

    // The environment starts empty and keeps only PATH, so none of the person's Wayland or X11
    // variables reach sway; the three WLR_ values ask for the headless backend, no real input
    // devices and software rendering.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_sway = std::make_unique<QProcess>();
    m_sway->setProcessEnvironment(env);
    // Both output streams go to the same log, stderr appended, which a failed start quotes.
    m_sway->setStandardOutputFile(root + QStringLiteral("/sway.log"));
    m_sway->setStandardErrorFile(root + QStringLiteral("/sway.log"), QIODevice::Append);
    QStringList args{QStringLiteral("-c"), config.fileName()};
    // As root the command becomes `unshare --user --map-user=1000 --map-group=1000 -- <sway> -c
    // <config>`.
    if (geteuid() == 0) {
        // unshare makes the namespace and runs sway in it, as this very process.
        args.prepend(sway);
        args = QStringList{QStringLiteral("--user"), QStringLiteral("--map-user=1000"),
                           QStringLiteral("--map-group=1000"), QStringLiteral("--")} +
               args;
        m_sway->start(QStringLiteral("unshare"), args);
    } else {
        m_sway->start(sway, args);
    }
    if (!m_sway->waitForStarted(kPatience)) {
        m_failure = QStringLiteral("sway did not start");
        return;
    }
    // The wait also ends when sway exits, so a crash is reported at once rather than after the
    // whole patience.
    const bool up = spinUntil(
        [&] { return QFile::exists(ready) || m_sway->state() == QProcess::NotRunning; }, kPatience);
    QFile answer(ready);
    // A missing ready file, or one that cannot be opened, is reported with the full log.
    if (!up || !answer.open(QIODevice::ReadOnly)) {
        QFile log(root + QStringLiteral("/sway.log"));
        log.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("sway did not come up: ") + QString::fromUtf8(log.readAll());
        return;
    }
    const QStringList lines = QString::fromUtf8(answer.readAll()).split(u'\n');
    m_x11 = lines.value(1);
    // QDir::System is needed because sockets are not regular files; with none found, `m_socket`
    // stays empty.
    const QStringList sockets =
        QDir(runtime).entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    m_socket = sockets.isEmpty() ? QString() : runtime + u'/' + sockets.first();
    m_devices = std::make_unique<Devices>(runtime + u'/' + lines.value(0));
    if (!m_devices->isReady()) {
        m_failure = QStringLiteral("sway took no keyboard or pointer");
        return;
    }
    // Set last: this is what `isReady()` tests.
    m_wayland = runtime + u'/' + lines.value(0);
}

// The devices' Wayland connection closes first, while the compositor still runs; sway gets a
// terminate, then a kill if it outlasts the patience.
SwaySession::~SwaySession() {
    m_devices.reset();
    if (!m_sway || m_sway->state() == QProcess::NotRunning) return;
    m_sway->terminate();
    if (!m_sway->waitForFinished(kPatience)) {
        m_sway->kill();
        m_sway->waitForFinished(kPatience);
    }
}

// Holds only these three variables; a caller merges them into whatever environment it starts a
// program with.
QProcessEnvironment SwaySession::environment() const {
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_wayland);
    env.insert(QStringLiteral("DISPLAY"), m_x11);
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return env;
}

// `-r` makes swaymsg print raw JSON; a run that outlasts the patience gives an empty answer, which
// parses to an empty object or array.
QByteArray SwaySession::ipc(const QStringList& arguments) {
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"),
                  QStringList{QStringLiteral("-s"), m_socket, QStringLiteral("-r")} + arguments);
    if (!swaymsg.waitForFinished(kPatience)) return {};
    return swaymsg.readAllStandardOutput();
}

QJsonObject SwaySession::tree() {
    return QJsonDocument::fromJson(ipc({QStringLiteral("-t"), QStringLiteral("get_tree")}))
        .object();
}

// sway answers a command with an array holding one object per command; it counts as taken only
// when the array is non-empty and every "success" is true.
bool SwaySession::command(const QString& command) {
    const QJsonArray results = QJsonDocument::fromJson(ipc({command})).array();
    if (results.isEmpty()) return false;
    for (const QJsonValue& r : results)
        if (!r.toObject().value(QStringLiteral("success")).toBool()) return false;
    return true;
}

QJsonArray SwaySession::windows() {
    QJsonArray out;
    collect(tree(), out);
    return out;
}

// `m_devices` is null when the constructor stopped before making them, and the call then returns
// false.
bool SwaySession::click(const QPoint& at) {
    return m_devices && m_devices->click(at, kScreen);
}

bool SwaySession::key(quint32 code, bool ctrl) {
    return m_devices && m_devices->key(code, ctrl);
}

bool SwaySession::keyState(quint32 code, bool down) {
    return m_devices && m_devices->keyState(code, down);
}

// The first window whose pid matches wins; toInteger keeps a 64-bit pid whole.
QJsonObject SwaySession::windowOf(qint64 pid) {
    for (const QJsonValue& w : windows())
        if (w.toObject().value(QStringLiteral("pid")).toInteger() == pid) return w.toObject();
    return {};
}

} // namespace nolvea::test

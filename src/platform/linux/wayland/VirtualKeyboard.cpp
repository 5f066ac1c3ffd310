/*
 * Types one paste chord over a fresh Wayland connection. It binds the seat and the virtual
 * keyboard manager from the registry, creates a keyboard with a small sealed keymap, then presses
 * and releases the chord's keys. The keymap goes out before any key. Modifiers go down before the
 * key and come up after it, and a roundtrip confirms that the compositor took every request before
 * the objects are destroyed. The unique_ptr closes the connection on every return.
 */
#include "platform/linux/wayland/VirtualKeyboard.h"

#include "platform/linux/wayland/virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace nolvea::VirtualKeyboard {

namespace {

// The keys of a paste, by their evdev codes (the map below adds 8, as X11 and xkb do).
constexpr uint32_t kLeftControl = 29;
// Each evdev code plus 8 gives its keycode in the map below: 29 to 37 (<LCTL>), 42 to 50 (<LFSH>),
// 47 to 55 (<AB04>), 110 to 118 (<INS>).
constexpr uint32_t kLeftShift = 42;
constexpr uint32_t kV = 47;
constexpr uint32_t kInsert = 110;
// The real modifier bits of an xkb map: Shift is the first, Control the third.
constexpr uint32_t kShiftMask = 1u << 0;
// These bits are combined into the depressed argument of the modifiers request; Control with
// Shift, for example, gives 1 | 4 = 5.
constexpr uint32_t kControlMask = 1u << 2;
constexpr uint32_t kPressed = WL_KEYBOARD_KEY_STATE_PRESSED;
constexpr uint32_t kReleased = WL_KEYBOARD_KEY_STATE_RELEASED;

// The map holds only the four keys above. The modifier_map lines tie <LCTL> and <LFSH> to the
// Control and Shift modifiers that the masks name.
constexpr std::string_view kKeymap = R"(xkb_keymap {
xkb_keycodes "nolvea" {
    minimum = 8;
    maximum = 255;
    <LCTL> = 37;
    <LFSH> = 50;
    <AB04> = 55;
    <INS> = 118;
};
xkb_types "nolvea" { include "complete" };
xkb_compatibility "nolvea" { include "complete" };
xkb_symbols "nolvea" {
    key <LCTL> { [ Control_L ] };
    key <LFSH> { [ Shift_L ] };
    key <AB04> { [ v, V ] };
    key <INS> { [ Insert ] };
    modifier_map Control { <LCTL> };
    modifier_map Shift { <LFSH> };
};
};
)";

// Lets the unique_ptr in type() disconnect from the compositor on each of its returns.
struct DisplayCloser {
    void operator()(wl_display* d) const { wl_display_disconnect(d); }
};

struct Globals {
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

// Binds at version 1 the first seat and the first manager that are announced; any later ones are
// ignored, so the keyboard gets a single seat.
void announce(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (!globals->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!globals->manager &&
             std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

// A no-op, so that the listener has no empty entry.
void withdraw(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener{announce, withdraw};

// The map in a sealed memory file, as the protocol hands it over; -1 when none could be made.
int keymapFile() {
    // The compositor receives this descriptor; allowing seals lets the file be made unchangeable
    // below.
    const int fd = memfd_create("nolvea-teclado", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // The compositor reads the map as a C string, its terminating zero included.
    const size_t size = kKeymap.size() + 1;
    size_t written = 0;
    while (written < size) {
        const char* from = kKeymap.data() + written;
        // First the map's text, possibly over several writes, then one zero byte; for a map of N
        // characters the loop ends at N + 1 bytes written.
        const ssize_t n = written < kKeymap.size() ? ::write(fd, from, kKeymap.size() - written)
                                                   : ::write(fd, "", 1);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += size_t(n);
    }
    // After these seals the file can no longer grow, shrink or be written, so the map handed over
    // stays as it is.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE);
    return fd;
}

uint32_t milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Truncated to 32 bits, so the value wraps after 4,294,967,296 ms, about 49.7 days.
    return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

} // namespace

Outcome type(PasteChord chord, const QByteArray& display) {
    std::unique_ptr<wl_display, DisplayCloser> connection(
        wl_display_connect(display.isEmpty() ? nullptr : display.constData()));
    if (!connection) return Outcome::noCompositor;
    wl_display* dpy = connection.get();

    Globals globals;
    wl_registry* registry = wl_display_get_registry(dpy);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // One roundtrip delivers every global announcement to announce() before the checks below.
    if (wl_display_roundtrip(dpy) < 0) return Outcome::failed;
    // Destroys whatever was bound; it is called on each path after the registry exists, always
    // before the connection closes.
    auto release = [&] {
        if (globals.manager) zwp_virtual_keyboard_manager_v1_destroy(globals.manager);
        if (globals.seat) wl_seat_destroy(globals.seat);
        wl_registry_destroy(registry);
    };
    if (!globals.seat || !globals.manager) {
        release();
        return Outcome::noProtocol;
    }

    const int fd = keymapFile();
    if (fd < 0) {
        release();
        return Outcome::failed;
    }
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
    // The size counts the terminating zero that keymapFile() wrote. The local descriptor is closed
    // once the request has taken it.
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   uint32_t(kKeymap.size() + 1));
    ::close(fd);

    const bool control = PasteChords::control(chord);
    const bool shift = PasteChords::shift(chord);
    // Any key other than Insert types v.
    const uint32_t key = PasteChords::key(chord) == PasteKey::insert ? kInsert : kV;
    const uint32_t held = (control ? kControlMask : 0) | (shift ? kShiftMask : 0);
    // Every key event carries this same timestamp.
    const uint32_t time = milliseconds();
    if (control) zwp_virtual_keyboard_v1_key(keyboard, time, kLeftControl, kPressed);
    if (shift) zwp_virtual_keyboard_v1_key(keyboard, time, kLeftShift, kPressed);
    // The modifier state is announced after the modifier keys go down and before the key, so that
    // for Ctrl+V the v arrives with Control held.
    zwp_virtual_keyboard_v1_modifiers(keyboard, held, 0, 0, 0);
    zwp_virtual_keyboard_v1_key(keyboard, time, key, kPressed);
    zwp_virtual_keyboard_v1_key(keyboard, time, key, kReleased);
    if (shift) zwp_virtual_keyboard_v1_key(keyboard, time, kLeftShift, kReleased);
    if (control) zwp_virtual_keyboard_v1_key(keyboard, time, kLeftControl, kReleased);
    // All modifiers are cleared after the releases, so none is left held.
    zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    // Everything above reached the compositor, which hands it on as it goes.
    const bool delivered = wl_display_roundtrip(dpy) >= 0;
    zwp_virtual_keyboard_v1_destroy(keyboard);
    release();
    // The second roundtrip runs only after a successful first one; it lets the destroy requests
    // reach the compositor before the connection closes.
    if (delivered) wl_display_roundtrip(dpy);
    // The result is sent only when the first roundtrip worked and the display holds no protocol
    // error.
    return delivered && wl_display_get_error(dpy) == 0 ? Outcome::sent : Outcome::failed;
}

} // namespace nolvea::VirtualKeyboard

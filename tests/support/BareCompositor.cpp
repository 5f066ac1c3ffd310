/*
 * Runs a minimal Wayland server: the constructor makes a private temporary folder, creates a
 * display listening on a socket in it, adds a version-1 seat global and runs the display on a
 * thread. The socket path is stored last, so isReady holds only when every step succeeded. The
 * destructor terminates the loop, joins, destroys the display and removes the folder.
 */
#include "support/BareCompositor.h"

#include <QDir>
#include <QTemporaryDir>

#include <wayland-server.h>

namespace nolvea::test {

namespace {

// A seat with a keyboard capability; its requests are taken and do nothing.
void bindSeat(wl_client* client, void*, uint32_t version, uint32_t id) {
    // Laid out in the order of the seat's request opcodes; the three getters accept the new id and
    // create nothing, and release destroys the seat resource.
    static const struct {
        void (*getPointer)(wl_client*, wl_resource*, uint32_t);
        void (*getKeyboard)(wl_client*, wl_resource*, uint32_t);
        void (*getTouch)(wl_client*, wl_resource*, uint32_t);
        void (*release)(wl_client*, wl_resource*);
    } seat{[](wl_client*, wl_resource*, uint32_t) {}, [](wl_client*, wl_resource*, uint32_t) {},
           [](wl_client*, wl_resource*, uint32_t) {},
           [](wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }};
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, int(version), id);
    // On allocation failure the client is told it ran out of memory and nothing is bound.
    if (!resource) return wl_client_post_no_memory(client);
    wl_resource_set_implementation(resource, &seat, nullptr, nullptr);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_KEYBOARD);
}

} // namespace

BareCompositor::BareCompositor() {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/nolvea-wayland-XXXXXX"));
    if (!folder.isValid()) return;
    // The folder outlives this QTemporaryDir; the destructor removes it, also after any failure
    // further on.
    folder.setAutoRemove(false);
    m_folder = folder.path();
    m_display = wl_display_create();
    if (!m_display) return;
    const QString socket = m_folder + QStringLiteral("/wayland-nu");
    if (wl_display_add_socket(m_display, socket.toUtf8().constData()) != 0) return;
    wl_global_create(m_display, &wl_seat_interface, 1, nullptr, bindSeat);
    // wl_display_terminate, called from the destructor, makes wl_display_run return so the join
    // can finish.
    m_thread = std::thread([display = m_display] { wl_display_run(display); });
    m_socket = socket;
}

BareCompositor::~BareCompositor() {
    if (m_display) {
        wl_display_terminate(m_display);
        if (m_thread.joinable()) m_thread.join();
        wl_display_destroy(m_display);
    }
    if (!m_folder.isEmpty()) QDir(m_folder).removeRecursively();
}

} // namespace nolvea::test

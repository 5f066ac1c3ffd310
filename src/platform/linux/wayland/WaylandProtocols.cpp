// The interface tables of the protocols beyond the core one, as wayland-scanner writes them,
// given C linkage: their headers declare them first, so that the definitions below are visible
// to the rest of the library.
#include "platform/linux/wayland/virtual-keyboard-unstable-v1-client-protocol.h"
#include "platform/linux/wayland/wlr-data-control-unstable-v1-client-protocol.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
extern "C" {
#include "platform/linux/wayland/virtual-keyboard-unstable-v1-protocol.inc"
#include "platform/linux/wayland/wlr-data-control-unstable-v1-protocol.inc"
}
#pragma GCC diagnostic pop

/*
 * Holds the registry in one never-freed object, built on first use.
 */
#include "platform/Platform.h"

namespace nolvea {

Platform::Registry& Platform::registry() {
    static auto* r = new Registry;
    return *r;
}

} // namespace nolvea

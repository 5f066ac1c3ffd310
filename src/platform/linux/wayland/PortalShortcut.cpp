/*
 * Marshals a portal shortcut as a structure of its id followed by its properties map.
 */
#include "platform/linux/wayland/PortalShortcut.h"

#include <QDBusMetaType>

namespace nolvea {

void PortalShortcut::registerType() {
    // The static initializer runs once, so repeated calls from each new portal object register the
    // types only one time.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)registered;
}

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
    // The id comes before the properties, which matches (sa{sv}); `operator>>` reads them back in
    // the same order.
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

} // namespace nolvea

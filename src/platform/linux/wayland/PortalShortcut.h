#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace nolvea {

// One shortcut as the global shortcuts portal speaks of it, (sa{sv}): its identifier and its
// properties ("description", "preferred_trigger"; the portal answers with
// "trigger_description").
struct PortalShortcut {
    QString id;
    QVariantMap properties;

    // Registers the D-Bus form of a list of them, once.
    static void registerType();
};

using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut);

} // namespace nolvea

Q_DECLARE_METATYPE(nolvea::PortalShortcut)
Q_DECLARE_METATYPE(nolvea::PortalShortcuts)

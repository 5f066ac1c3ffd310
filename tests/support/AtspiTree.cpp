/*
 * Reads the accessibility tree of one process over AT-SPI. forApplication picks the desktop
 * children with the given process id, walk and walkNodes descend depth-first, and readAside runs
 * the whole read on a new thread while the calling thread keeps processing Qt events. Each object
 * the library returns is unreferenced or freed once its fields are copied into Qt types.
 */
#include "support/AtspiTree.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

#undef signals
#include <atspi/atspi.h>

namespace nolvea::test {

namespace {

QString take(gchar* text) {
    const QString out = QString::fromUtf8(text ? text : "");
    g_free(text);
    return out;
}

// Depths 0 to 60 are visited, so at most 61 levels are read even in a cyclic tree; a null child
// from a failed lookup is skipped but its siblings are still read.
void walk(AtspiAccessible* node, QStringList& out, int depth) {
    if (!node || depth > 60) return;
    const QString role = take(atspi_accessible_get_role_name(node, nullptr));
    const QString name = take(atspi_accessible_get_name(node, nullptr));
    out << role + u'|' + name;
    const gint n = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        walk(child, out, depth + 1);
        if (child) g_object_unref(child);
    }
}

// Turns the state set into the enum's nicknames through GLib's type registry; a state with no
// registered enum value is left out.
QStringList statesOf(AtspiAccessible* node) {
    QStringList out;
    AtspiStateSet* set = atspi_accessible_get_state_set(node);
    if (!set) return out;
    GArray* states = atspi_state_set_get_states(set);
    for (guint i = 0; states && i < states->len; ++i) {
        const auto state = g_array_index(states, AtspiStateType, i);
        GEnumClass* type = G_ENUM_CLASS(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
        if (const GEnumValue* v = g_enum_get_value(type, gint(state)))
            out << QString::fromUtf8(v->value_nick);
        g_type_class_unref(type);
    }
    // Elements are plain enum values, so freeing the array with its storage releases everything
    // the call returned.
    if (states) g_array_free(states, TRUE);
    g_object_unref(set);
    return out;
}

// Collects the names of every target of each labelled-by relation, in relation order and then
// target order; relations of any other type are only released.
QStringList labelsOf(AtspiAccessible* node) {
    QStringList out;
    GArray* relations = atspi_accessible_get_relation_set(node, nullptr);
    for (guint i = 0; relations && i < relations->len; ++i) {
        AtspiRelation* r = g_array_index(relations, AtspiRelation*, i);
        if (atspi_relation_get_relation_type(r) == ATSPI_RELATION_LABELLED_BY) {
            for (gint t = 0; t < atspi_relation_get_n_targets(r); ++t) {
                AtspiAccessible* target = atspi_relation_get_target(r, t);
                out << take(atspi_accessible_get_name(target, nullptr));
                g_object_unref(target);
            }
        }
        g_object_unref(r);
    }
    if (relations) g_array_free(relations, TRUE);
    return out;
}

// Same depth limit as walk; a node is appended before its children, so each parent precedes its
// subtree in the list.
void walkNodes(AtspiAccessible* node, QList<AtspiNode>& out, int depth) {
    if (!node || depth > 60) return;
    AtspiNode n;
    n.role = take(atspi_accessible_get_role_name(node, nullptr));
    n.name = take(atspi_accessible_get_name(node, nullptr));
    n.description = take(atspi_accessible_get_description(node, nullptr));
    n.labelledBy = labelsOf(node);
    n.states = statesOf(node);
    // The text is read whole, from offset 0 up to the character count.
    if (AtspiText* text = atspi_accessible_get_text_iface(node)) {
        const gint count = atspi_text_get_character_count(text, nullptr);
        n.text = take(atspi_text_get_text(text, 0, count, nullptr));
        g_object_unref(text);
    }
    if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
        // Screen coordinates; when no rectangle comes back, extents stays a default QRect, which
        // reports itself as empty.
        if (AtspiRect* r =
                atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            n.extents = QRect(r->x, r->y, r->width, r->height);
            g_free(r);
        }
        g_object_unref(component);
    }
    out << n;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        walkNodes(child, out, depth + 1);
        if (child) g_object_unref(child);
    }
}

// Runs `visit` on each top element of the process.
template <typename Visit> void forApplication(qint64 pid, Visit visit) {
    atspi_init();
    // Every desktop child is checked, so each application with a matching process id is visited,
    // in desktop order.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == guint(pid)) visit(app);
        if (app) g_object_unref(app);
    }
    g_object_unref(desktop);
}

// Reads on a thread of its own while this one answers the bus for the application.
template <typename Result> Result readAside(std::function<Result()> read) {
    // Result must be default-constructible; the reader writes it before setting the atomic flag,
    // and this thread reads it only after the flag and the join.
    Result result;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        result = read();
        done = true;
    });
    // Events are processed in slices of up to 20 ms; when the application under test lives on this
    // thread, it answers the reader's calls from here, and a bare join would wait for ever.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    reader.join();
    return result;
}

} // namespace

// One string per element, for example role "frame" and name "Main" gives "frame|Main".
QStringList atspiElements(qint64 pid) {
    return readAside<QStringList>([pid] {
        QStringList out;
        forApplication(pid, [&](AtspiAccessible* app) { walk(app, out, 0); });
        return out;
    });
}

QList<AtspiNode> atspiNodes(qint64 pid) {
    return readAside<QList<AtspiNode>>([pid] {
        QList<AtspiNode> out;
        forApplication(pid, [&](AtspiAccessible* app) { walkNodes(app, out, 0); });
        return out;
    });
}

} // namespace nolvea::test

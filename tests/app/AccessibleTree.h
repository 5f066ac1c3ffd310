#pragma once

// What a screen reader finds of another program through AT-SPI: its controls with their role,
// name, description and whether they show, and a way to press one.

#include <QList>
#include <QString>

#include <atspi/atspi.h>

#include <functional>
#include <memory>

namespace nolvea::test {

struct AccessibleNode {
    QString role;
    QString name;
    QString description;
    bool showing = false;
    bool enabled = false;
    bool checked = false;
};

class AccessibleTree {
public:
    // The tree of the program `pid`, read now; empty when it has none on the bus.
    static AccessibleTree of(qint64 pid) {
        AccessibleTree tree;
        static const bool ready = atspi_init() >= 0;
        if (!ready) return tree;
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const int apps = atspi_accessible_get_child_count(desktop, nullptr);
        for (int i = 0; i < apps; ++i) {
            AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
            if (!app) continue;
            if (atspi_accessible_get_process_id(app, nullptr) == guint(pid)) {
                // Every answer from the program itself: a cached state may belong to an element
                // gone since, whose path a new one took over (a card shown again), or come from
                // an event that arrived late.
                atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
                atspi_accessible_clear_cache(app);
                tree.m_complete = true;
                tree.walk(app, 0);
            }
            g_object_unref(app);
        }
        g_object_unref(desktop);
        return tree;
    }

    const QList<AccessibleNode>& nodes() const { return m_nodes; }
    // Whether the program answered every question of the read. A program busy for longer than
    // the bus waits (a loaded machine) leaves parts out: an element without its name, states or
    // children. What such a read lacks may still be there.
    bool complete() const { return m_complete; }
    // The showing nodes of `role` (all roles when empty).
    QList<AccessibleNode> showing(const QString& role = {}) const {
        QList<AccessibleNode> out;
        for (const AccessibleNode& n : m_nodes)
            if (n.showing && (role.isEmpty() || n.role == role)) out << n;
        return out;
    }
    QStringList showingNames(const QString& role) const {
        QStringList out;
        for (const AccessibleNode& n : showing(role))
            out << n.name;
        return out;
    }
    const AccessibleNode* find(const QString& role, const QString& name) const {
        for (const AccessibleNode& n : m_nodes)
            if (n.role == role && n.name == name) return &n;
        return nullptr;
    }
    // Runs the first action of the showing control `name` of `role`, as a screen reader's
    // "activate" does.
    bool press(const QString& role, const QString& name) const {
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].role != role || m_nodes[i].name != name || !m_nodes[i].showing) continue;
            AtspiAction* action = atspi_accessible_get_action_iface(m_objects[i].get());
            if (!action) return false;
            const gboolean done = atspi_action_do_action(action, 0, nullptr);
            g_object_unref(action);
            return done;
        }
        return false;
    }

    // Replaces the text of the showing editable control `name` of `role`, as a screen reader
    // does.
    bool setText(const QString& role, const QString& name, const QString& text) const {
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].role != role || m_nodes[i].name != name || !m_nodes[i].showing) continue;
            AtspiEditableText* editable =
                atspi_accessible_get_editable_text_iface(m_objects[i].get());
            if (!editable) return false;
            const gboolean done =
                atspi_editable_text_set_text_contents(editable, text.toUtf8().constData(), nullptr);
            g_object_unref(editable);
            return done;
        }
        return false;
    }

    // Whether the element `name`, showing in this read, still shows now: asked of it alone, which
    // takes a moment where a new read of the whole tree takes a while. False once it is hidden or
    // gone (its program no longer knows it); unknown, and false, without such an element.
    bool stillShows(const QString& name) const {
        for (int i = 0; i < m_nodes.size(); ++i) {
            if (m_nodes[i].name != name || !m_nodes[i].showing) continue;
            AtspiStateSet* states = atspi_accessible_get_state_set(m_objects[i].get());
            if (!states) return false;
            const bool shows = atspi_state_set_contains(states, ATSPI_STATE_SHOWING) &&
                               !atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
            g_object_unref(states);
            return shows;
        }
        return false;
    }

private:
    struct Unref {
        void operator()(AtspiAccessible* a) const { g_object_unref(a); }
    };

    // Notes a question the program did not answer.
    bool answered(GError* error) {
        if (!error) return true;
        m_complete = false;
        g_error_free(error);
        return false;
    }
    QString take(gchar* text, GError* error) {
        answered(error);
        const QString out = QString::fromUtf8(text ? text : "");
        g_free(text);
        return out;
    }

    void walk(AtspiAccessible* element, int depth) {
        if (depth > 40) return;
        AccessibleNode node;
        GError* error = nullptr;
        node.role = take(atspi_accessible_get_role_name(element, &error), error);
        error = nullptr;
        node.name = take(atspi_accessible_get_name(element, &error), error);
        error = nullptr;
        node.description = take(atspi_accessible_get_description(element, &error), error);
        // The one call that reports no error: it gives nothing instead.
        if (AtspiStateSet* states = atspi_accessible_get_state_set(element)) {
            node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
            node.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
            node.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
            g_object_unref(states);
        } else {
            m_complete = false;
        }
        m_nodes << node;
        g_object_ref(element);
        m_objects.emplace_back(element);
        error = nullptr;
        const int count = atspi_accessible_get_child_count(element, &error);
        if (!answered(error)) return;
        for (int i = 0; i < count; ++i) {
            error = nullptr;
            AtspiAccessible* child = atspi_accessible_get_child_at_index(element, i, &error);
            if (!answered(error) || !child) continue;
            walk(child, depth + 1);
            g_object_unref(child);
        }
    }

    bool m_complete = false;
    QList<AccessibleNode> m_nodes;
    std::vector<std::unique_ptr<AtspiAccessible, Unref>> m_objects;
};

} // namespace nolvea::test

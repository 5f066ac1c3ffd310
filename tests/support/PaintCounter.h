/*
 * An event filter that counts Paint events per watched object, keyed by pointer, and never
 * consumes them. Counting begins at watch(), and watchAll() covers only the children present at
 * the time of the call.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <map>

namespace nolvea::test {

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    void watch(QWidget* w) { w->installEventFilter(this); }
    // `window` and every widget inside it.
    void watchAll(QWidget* window) {
        watch(window);
        for (QWidget* w : window->findChildren<QWidget*>())
            watch(w);
    }
    // An object never watched or never painted counts 0.
    int of(const QObject* w) const {
        const auto it = m_paints.find(w);
        return it == m_paints.end() ? 0 : it->second;
    }
    int total() const {
        int n = 0;
        for (const auto& [w, count] : m_paints)
            n += count;
        return n;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Returning false passes the event on, so the widget still paints.
        if (e->type() == QEvent::Paint) ++m_paints[watched];
        return false;
    }

private:
    std::map<const QObject*, int> m_paints;
};

} // namespace nolvea::test

#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace nolvea::test {

// What a screen reader finds of one process's windows: each accessible element as
// "role|name", in tree order. Read over the AT-SPI bus from a thread of its own while the
// caller's event loop answers for the application.
QStringList atspiElements(qint64 pid);

// One element as a screen reader takes it: what it says of the element and what it tells of
// its state.
struct AtspiNode {
    QString role;
    QString name;
    QString description;
    QStringList labelledBy; // the names of the elements that label it
    QStringList states;     // "focused", "focusable", "expandable", "expanded", "showing"…
    QString text;           // what its text holds, for an element that has text
    QRect extents;          // where it lies on the screen; empty where it tells none

    bool has(const QString& state) const { return states.contains(state); }
    // What a reader says for it first: the label that names it, else its own name.
    QString spokenName() const { return labelledBy.isEmpty() ? name : labelledBy.join(u' '); }
};

// The same elements with their descriptions, labels and states, in tree order.
QList<AtspiNode> atspiNodes(qint64 pid);

} // namespace nolvea::test

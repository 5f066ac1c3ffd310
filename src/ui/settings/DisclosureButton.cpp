/*
 * A toggle button whose click flips its open state. setOpen changes the arrow direction and the
 * expanded state reported to screen readers, then emits openChanged.
 */
#include "ui/settings/DisclosureButton.h"

#include "ui/kit/widgets/DisclosureAccess.h"

namespace nolvea {

DisclosureButton::DisclosureButton(const QString& title, QWidget* parent)
    : QToolButton(parent) {
    DisclosureAccess::mark(this, false);
    setText(title);
    setAccessibleName(title);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
    setAutoRaise(true);
    // A click only flips the state; all the effects of opening or closing go through setOpen.
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
}

void DisclosureButton::setOpen(bool open) {
    // Setting the same value again does nothing and emits no signal. The button starts closed and
    // emits nothing while it is being built.
    if (open == m_open) return;
    m_open = open;
    setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    DisclosureAccess::setOpen(this, open);
    Q_EMIT openChanged(open);
}

} // namespace nolvea

/*
 * A box that shows the bottom part of one child widget, as tall as fraction times the child's
 * height. It reports height-for-width so layouts size it, watches the child's layout requests, and
 * repositions the child whenever the fraction, its own size or the child changes. The child always
 * keeps its full height and is shifted up and clipped by the box.
 */
#include "ui/kit/motion/RevealBox.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace nolvea {

RevealBox::RevealBox(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content) {
    m_content->setParent(this);
    // The filter catches the child's layout requests, so a child that changes size resizes the
    // box.
    m_content->installEventFilter(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Height for width lets the box's height follow the child's wrapped height at the width it is
    // given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    place();
}

void RevealBox::setFraction(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_fraction) return;
    m_fraction = fraction;
    updateGeometry();
    place();
}

int RevealBox::contentHeight(int width) const {
    if (m_content->hasHeightForWidth() && width > 0) return m_content->heightForWidth(width);
    // Without usable height for width, the larger of the size hint and the minimum height is used.
    return std::max(m_content->sizeHint().height(), m_content->minimumHeight());
}

int RevealBox::heightForWidth(int width) const {
    // For example, a fraction of 0.5 and a child 81 high gives lround(40.5) = 41.
    return int(std::lround(m_fraction * contentHeight(width)));
}

QSize RevealBox::sizeHint() const {
    return {m_content->sizeHint().width(), heightForWidth(width())};
}

QSize RevealBox::minimumSizeHint() const {
    return {m_content->minimumSizeHint().width(), 0};
}

void RevealBox::resizeEvent(QResizeEvent*) {
    place();
}

bool RevealBox::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_content && e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    // Returning false lets the child still handle its own event.
    return false;
}

void RevealBox::place() {
    // The content keeps its whole height; its top is cut while the box is shorter.
    const int full = contentHeight(width());
    // For example, a box 41 high with a child 81 high puts the child's top at -40, so only its
    // lower 41 pixels show.
    m_content->setGeometry(0, height() - full, width(), full);
}

} // namespace nolvea

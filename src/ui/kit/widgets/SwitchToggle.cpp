/*
 * Paints a small checkable switch whose knob position and track colour both follow one spring
 * value. Each toggle, whether by click or by setChecked, has the frame driver animate that value
 * toward 1 or 0.
 */
#include "ui/kit/widgets/SwitchToggle.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/FocusRing.h"

#include <QPainter>

#include <algorithm>

namespace nolvea {

SwitchToggle::SwitchToggle(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setCapsule(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_driver = new FrameDriver(this, [this](double dt) { return m_knob.advance(dt); });
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { m_driver->animate(m_knob, on ? 1 : 0, Theme::snappy()); });
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double r = track.height() / 2;
    p.setPen(Qt::NoPen);
    // The spring may overshoot its ends, so the colour mix is clamped to 0..1 and QColor::fromRgbF
    // stays in range.
    const double on = std::clamp(m_knob.value(), 0.0, 1.0);
    const QColor off = Brand::withOpacity(Qt::white, 0.22), lit = Brand::roxo();
    auto mix = [on](double a, double b) { return a + (b - a) * on; };
    // Each channel, alpha included, is mixed linearly: halfway gives an alpha midway between 0.22
    // and the accent's own.
    p.setBrush(QColor::fromRgbF(mix(off.redF(), lit.redF()), mix(off.greenF(), lit.greenF()),
                                mix(off.blueF(), lit.blueF()), mix(off.alphaF(), lit.alphaF())));
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    // At 30×18 the track is 29×17, the knob is 13 wide and the travel is 29 − 4 − 13 = 12, so x
    // runs from 2.5 at off to 14.5 at on.
    const double x = track.left() + 2 + (track.width() - 4 - knob) * m_knob.value();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace nolvea

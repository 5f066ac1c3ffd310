/*
 * Paints a fixed-size on/off capsule whose track colour follows the checked state, with the knob
 * drawn at one end or the other and no motion between them.
 */
#include "ui/kit/widgets/SettingsSwitch.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/FocusRing.h"

#include <QPainter>

namespace nolvea {

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::setCapsule(this);
    setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = track.height() / 2;
    QColor fill = isChecked() ? Brand::roxo() : Brand::nevoa();
    if (!isEnabled()) fill = Brand::withOpacity(fill, 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    // At the 38×22 size the track is 36×20 from (1,1) and the knob is 16 wide, so checked puts it
    // at x = 37 − 2 − 16 = 19 and unchecked at x = 3.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace nolvea

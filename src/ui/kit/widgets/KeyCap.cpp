/*
 * A key cap whose press state animates. setPressed moves the eased value m_press toward 1 or 0 and
 * kicks the frame driver, which advances it by each frame's dt. paintEvent reads that value t as
 * it goes from 0 to 1: it blends the key and glyph colours from the up look to the down look,
 * shifts the drawing t pixels down, and fades the lip. sizeHint adds one spare pixel of height for
 * that drop.
 */
#include "ui/kit/widgets/KeyCap.h"

#include "support/Graphemes.h"
#include "ui/kit/motion/EffectsRules.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/ColorBlend.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nolvea {

// m_press starts at its end value, so a key made pressed is drawn down without animating.
KeyCap::KeyCap(QString label, double size, bool pressed, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_size(size)
    , m_pressed(pressed)
    , m_press(pressed ? 1 : 0, 0.12) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_driver = new FrameDriver(this, [this](double dt) { return m_press.advance(dt); });
}

bool KeyCap::isDark() const {
    // Lightness is on Qt's 0–255 scale; a window of lightness 40, for example, counts as dark.
    return palette().color(QPalette::Window).lightness() < 128;
}

QFont KeyCap::labelFont() const {
    // The label scales with the key: a size of 20 gives a 9.2 px font.
    return BrandFont::font(BrandFont::Face::semiBold, 0.46 * m_size, QFont::DemiBold);
}

void KeyCap::setPressed(bool pressed) {
    if (m_pressed == pressed) return;
    m_pressed = pressed;
    // With reduced motion, or while the key is hidden, the value jumps straight to its end instead
    // of easing; the driver is kicked in either case.
    if (FrameClock::shared().reduceMotion() || !isVisible())
        m_press.jump(pressed ? 1 : 0);
    else
        m_press.retarget(pressed ? 1 : 0);
    m_driver->kick();
}

QSize KeyCap::sizeHint() const {
    const QFontMetricsF fm(labelFont());
    const double w =
        EffectsRules::keyCapWidth(fm.horizontalAdvance(m_label), m_size, Graphemes::count(m_label));
    // One pixel below for the pressed drop.
    return QSize(int(std::ceil(w)), int(std::ceil(std::max(m_size, fm.height()))) + 1);
}

void KeyCap::paintEvent(QPaintEvent*) {
    const bool dark = isDark();
    const auto up = EffectsRules::keyCapColors(false, dark);
    const auto down = EffectsRules::keyCapColors(true, dark);
    const double t = m_press.value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, t); // the 1 px drop
    // The key leaves out the bottom pixel; the translation by t moves it into that pixel, so at t
    // = 1 it reaches the widget's bottom edge.
    const QRectF key(0, 0, width(), height() - 1);
    const double r = 0.2 * m_size;
    QPainterPath shape;
    shape.addRoundedRect(key, r, r);
    p.fillPath(shape, blendColors(up.key, down.key, t));
    // At t = 1 the lip would be fully transparent, so it is skipped.
    if (t < 1) {
        // The lip: the outline's bottom 2 px, fading out as the key goes down.
        p.save();
        p.setClipRect(QRectF(0, key.bottom() - 2, key.width(), 2));
        p.setOpacity(1 - t);
        p.setPen(QPen(EffectsRules::keyCapLip(dark), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half a pixel so the 1 px pen lands on whole pixels inside the key; the clip
        // keeps only its bottom 2 px.
        p.drawRoundedRect(key.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
        p.restore();
    }
    p.setFont(labelFont());
    p.setPen(blendColors(up.glyph, down.glyph, t));
    p.drawText(key, Qt::AlignCenter, m_label);
}

} // namespace nolvea

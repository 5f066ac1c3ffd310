/*
 * Widget that draws the waveform from WaveformRules geometry, using a FrameDriver's clock as the
 * time. The row is centred horizontally. Its minimum width comes from the bar count alone, so only
 * a count change needs new geometry; a level or palette change just repaints. The background is
 * translucent and mouse events pass through.
 */
#include "ui/kit/widgets/WaveformView.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/widgets/WaveformRules.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nolvea {

WaveformView::WaveformView(QList<float> levels, Theme::Palette palette, double barWidth,
                           double spacing, double intensity, QWidget* parent)
    : QWidget(parent)
    , m_levels(std::move(levels))
    , m_palette(std::move(palette))
    , m_barWidth(barWidth)
    , m_spacing(spacing)
    , m_intensity(intensity) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks and the wheel go to whatever lies under the bars.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_driver = new FrameDriver(this);
    // The driver's time, read in paintEvent, drives the wobble term, which lets bars move while
    // levels stay the same.
    m_driver->setContinuous(true);
    const int w = int(std::ceil(WaveformRules::width(m_levels.size(), barWidth, spacing)));
    setMinimumWidth(w);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void WaveformView::setLevels(QList<float> levels) {
    // Width depends only on the count: a same-size update skips updateGeometry and just repaints.
    const bool resized = levels.size() != m_levels.size();
    m_levels = std::move(levels);
    if (resized) {
        setMinimumWidth(
            int(std::ceil(WaveformRules::width(m_levels.size(), m_barWidth, m_spacing))));
        updateGeometry();
    }
    update();
}

void WaveformView::setPalette(Theme::Palette palette) {
    m_palette = std::move(palette);
    update();
}

bool WaveformView::isClockRunning() const {
    return m_driver->isActive();
}

QSize WaveformView::sizeHint() const {
    // 26 is only the preferred height; the vertical policy is Preferred, so a layout may give
    // another. Bars scale to whatever height is given.
    return QSize(int(std::ceil(WaveformRules::width(m_levels.size(), m_barWidth, m_spacing))), 26);
}

void WaveformView::draw(QPainter& p, const QSizeF& size, const QList<float>& levels,
                        const QColor& accent, double barWidth, double spacing, double intensity,
                        double t) {
    // save/restore keeps the antialiasing hint and the last bar's opacity from leaking into the
    // caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& bar :
         WaveformRules::bars(levels, size.height(), barWidth, spacing, intensity, t)) {
        QPainterPath path;
        path.addRoundedRect(bar.rect, bar.cornerRadius, bar.cornerRadius);
        p.setOpacity(bar.opacity);
        p.fillPath(path, accent);
    }
    p.restore();
}

void WaveformView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double w = WaveformRules::width(m_levels.size(), m_barWidth, m_spacing);
    // Centres the row: a widget 100 wide holding a 70-wide row shifts it right by 15.
    p.translate((width() - w) / 2, 0);
    draw(p, QSizeF(w, height()), m_levels, m_palette.accent, m_barWidth, m_spacing, m_intensity,
         m_driver->time());
}

} // namespace nolvea

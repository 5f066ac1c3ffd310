/*
 * Paints the onboarding progress row and animates it from the previous step to the current one.
 * setCurrent restarts a morph value from 0 toward 1 on the frame driver, and each frame asks the
 * layout for a new size hint. Both sizeHint and paintEvent take their layout from the same
 * presentation of the previous and current step at the morph's value, so the width reserved and
 * the marks painted agree at every frame.
 */
#include "ui/onboarding/ProgressSteps.h"

#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/onboarding/OnboardingFonts.h"
#include "ui/onboarding/ProgressMarksPresentation.h"

#include <QPainter>

#include <cmath>

namespace nolvea {

namespace {

using Presentation = ProgressMarksPresentation;

// Interpolates each RGBA channel linearly, with t held to 0…1.
QColor mixed(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

double labelWidth(OnboardingStep s) {
    // The same font as the label painted in paintEvent; measuring with another would make the
    // reserved room and the drawn label differ.
    const QFontMetricsF m(OnboardingFonts::brand(13, OnboardingFonts::Weight::semibold));
    return m.horizontalAdvance(OnboardingSteps::label(s));
}

} // namespace

ProgressSteps::ProgressSteps(OnboardingStep current, QWidget* parent)
    : QWidget(parent)
    , m_previous(current)
    , m_current(current) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Each frame moves the morph and asks for a new layout, since the width changes with it;
    // returning whether it still moves keeps the frames coming or stops them.
    m_driver = new FrameDriver(this, [this](double dt) {
        const bool moving = m_morph.advance(dt);
        updateGeometry();
        return moving;
    });
    // m_current already equals the step here, so this starts no morph and only sets the accessible
    // name and size.
    setCurrent(current);
}

void ProgressSteps::setCurrent(OnboardingStep step) {
    if (step != m_current) {
        // From wherever the row stands now: a change mid-morph starts from the new step's
        // predecessor at rest.
        m_previous = m_current;
        m_current = step;
        m_morph.jump(0);
        m_driver->animate(m_morph, 1, Theme::morph());
    }
    const int position = int(step); // name is 1
    setAccessibleName(QStringLiteral("Passo %1 de %2: %3")
                          .arg(position)
                          .arg(OnboardingSteps::tracked().size())
                          .arg(OnboardingSteps::label(step)));
    updateGeometry();
    update();
}

QSize ProgressSteps::sizeHint() const {
    const double width = Presentation::of(m_previous, m_current, m_morph.value(), labelWidth).width;
    // The height is fixed: 18 for the mark and 8 above and below, 34 in all.
    return QSize(int(std::ceil(width)), int(Presentation::kMark + 2 * Presentation::kPadY));
}

void ProgressSteps::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont numeral = OnboardingFonts::brand(10, OnboardingFonts::Weight::bold);
    const QFont labelFont = OnboardingFonts::brand(13, OnboardingFonts::Weight::semibold);
    const double cy = height() / 2.0;
    const auto row = Presentation::of(m_previous, m_current, m_morph.value(), labelWidth);
    // Centred in the room the layout gives while the row changes width.
    p.translate(std::round((width() - row.width) / 2), 0);
    for (const auto& m : row.marks) {
        const QRectF mark(m.x, cy - Presentation::kMark / 2, Presentation::kMark,
                          Presentation::kMark);
        const double filled = std::clamp(m.done + m.current, 0.0, 1.0);
        // The fill shares out purple and ink by how much of the fill is done, e.g. done 0.3 and
        // current 0.7 gives 30% ink; the floor avoids dividing by zero when nothing is filled.
        const QColor fill = mixed(Brand::roxo(), Brand::tinta(), m.done / std::max(filled, 1e-6));
        p.setPen(Qt::NoPen);
        if (filled > 0) {
            p.setBrush(Brand::withOpacity(fill, filled));
            p.drawEllipse(mark);
        }
        if (filled < 1) {
            p.setBrush(Qt::NoBrush);
            // The empty outline fades as the fill rises, inset by half a pixel so the one-pixel
            // stroke stays inside the mark.
            p.setPen(QPen(Brand::withOpacity(Brand::bordaCampo(), 1 - filled), 1));
            p.drawEllipse(mark.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (m.done > 0) {
            // The check mark scales in about the mark's centre.
            p.save();
            p.translate(mark.center());
            // The tiny floor keeps the scale from being exactly zero.
            p.scale(std::max(0.00001, m.done), std::max(0.00001, m.done));
            QPen pen(Brand::withOpacity(Qt::white, m.done), 1.6);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.drawPolyline(QList<QPointF>{{-3.5, 0.2}, {-1, 2.7}, {3.5, -2.4}});
            p.restore();
        }
        if (m.done < 1) {
            // The numeral fades as the check mark comes in and turns white on the purple of the
            // current step.
            p.setPen(Brand::withOpacity(mixed(Brand::chuva(), Qt::white, m.current), 1 - m.done));
            p.setFont(numeral);
            p.drawText(mark, Qt::AlignCenter, QString::number(int(m.step)));
        }
        if (m.current > 0) {
            // The label grows from 0.8 about its leading edge as it fades in.
            const QString label = OnboardingSteps::label(m.step);
            const double w = labelWidth(m.step);
            p.save();
            p.setOpacity(std::clamp(m.current, 0.0, 1.0));
            p.translate(m.labelX, cy);
            const double s = 0.8 + 0.2 * m.current;
            p.scale(s, s);
            p.setPen(Brand::tinta());
            p.setFont(labelFont);
            // The rect is centred on cy and one unit wider than the measured label so the text is
            // not cut off.
            p.drawText(QRectF(0, -height() / 2.0, w + 1, height()),
                       Qt::AlignVCenter | Qt::AlignLeft, label);
            p.restore();
        }
        // The connector is a 1.5-high bar centred on the row, turning from mist to ink as the step
        // before it gets done.
        if (m.connectorX >= 0)
            p.fillRect(QRectF(m.connectorX, cy - 0.75, Presentation::kConnector, 1.5),
                       mixed(Brand::nevoa(), Brand::tinta(), m.connectorDone));
    }
}

} // namespace nolvea

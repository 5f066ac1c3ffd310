#pragma once

#include "ui/brand/BrandMarkRules.h"
#include "ui/kit/motion/SpringValue.h"
#include "ui/kit/paint/ShapeLayer.h"

#include <QWidget>

namespace nolvea {

class FrameDriver;

// The living logo: a breath line that swells with the voice and morphs into a swirling ball.
// Level and busy changes spring with `Theme::snappy`, the line-to-ball change with
// `Theme::morph`; the clock runs only while `animated` and motion is not reduced.
class BrandMark : public QWidget {
    Q_OBJECT

public:
    explicit BrandMark(const BrandMarkInputs& inputs = {}, QWidget* parent = nullptr);

    const BrandMarkInputs& inputs() const { return m_inputs; }
    void setInputs(const BrandMarkInputs& inputs);
    void setStyle(const BrandMarkStyle& style);
    void setLevel(double level);
    void setLevels(std::optional<QList<float>> levels);
    void setBall(bool ball);
    void setAnimated(bool animated);
    void setBusy(bool busy);
    void setGlow(bool glow);
    void setEchoes(bool echoes);
    void setMorphOverride(std::optional<double> morph);
    // A colour laid behind the mark, which then covers its whole rectangle: what lies under it
    // need not paint again at each of its frames. None (the default): see-through.
    void setBackdrop(std::optional<QColor> colour);
    const std::optional<QColor>& backdrop() const { return m_backdrop; }

    // The frame now on screen.
    BrandMarkFrame currentFrame() const;
    bool isClockRunning() const;
    // Frames the clock has handed it so far.
    int frameCount() const;

    // One still frame at time `t`, without springs (renderers, the menu-bar image).
    static void paintStill(QPainter& p, const QRectF& bounds, const BrandMarkInputs& inputs,
                           double t = 0);

    QSize sizeHint() const override { return {100, 80}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return int(w / BrandMarkRules::kAspect); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void retargetAll();
    double clockTime() const;
    double nextVisibleChange(double now) const;

    BrandMarkInputs m_inputs;
    SpringValue m_level;
    SpringValue m_morph;
    SpringValue m_busy;
    FrameDriver* m_driver;
    ShapeLayer m_layer;                      // kept between frames
    std::optional<BrandMarkFrame> m_painted; // the frame on screen
    std::optional<QColor> m_backdrop;
};

} // namespace nolvea

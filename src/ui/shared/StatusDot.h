#pragma once

#include "core/AIConnection.h"
#include "ui/kit/motion/SpringValue.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace nolvea {

class FrameDriver;

// A small coloured dot for a connection state with a halo that keeps pulsing outward. The dot
// takes 10 × 10 in its layout; the halo is drawn behind it by a sibling that takes no room.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    static constexpr double kSide = 10;
    static constexpr double kPulseSeconds = 1.6;
    static constexpr double kHaloScale = 2.4;

    explicit StatusDot(AIConnection connection, QWidget* parent = nullptr);
    ~StatusDot() override;

    AIConnection connection() const { return m_connection; }
    void setConnection(AIConnection connection);

    static QColor color(AIConnection connection);
    // The halo `elapsed` seconds after the pulse began: its scale and opacity (ease-out,
    // repeating every 1.6 s without reversing).
    struct Halo {
        double scale;
        double opacity;
    };
    static Halo halo(double elapsed);
    // How far through its pulse the halo is, 0 to 1, and the halo at that point.
    static double haloProgress(double elapsed);
    static Halo haloAt(double progress);

    // The halo is drawn in steps, each a change too small to see on a glow that fades as it
    // grows: its edge moves half a point at most, its ink six levels of 255 at most. Between
    // steps the picture stays and no frame is asked for.
    static constexpr double kHaloInk = 0.35;
    static constexpr double kStepEdge = 0.5;
    static constexpr double kStepInk = 6;
    static int haloSteps();
    // The progress drawn at `elapsed`: the step reached.
    static double haloStep(double elapsed, int steps);
    // When, after `elapsed`, the drawn halo takes its next step (the next pulse's start after
    // the last one).
    static double nextHaloStep(double elapsed, int steps);

    QColor shownColor() const;
    double pulseTime() const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    class HaloLayer;
    void placeHalo();

    AIConnection m_connection;
    QColor m_from;
    SpringValue m_blend{1};
    double m_pulseStart = -1;
    FrameDriver* m_driver;
    QPointer<HaloLayer> m_halo;
};

} // namespace nolvea

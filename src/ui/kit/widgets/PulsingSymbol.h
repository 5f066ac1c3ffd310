#pragma once

#include <QPixmap>
#include <QWidget>

namespace nolvea {

class FrameDriver;

// A symbol centred in its widget that, while something is worked on, pulses: its opacity swings
// between 0.4 and 1 once a second.
class PulsingSymbol : public QWidget {
    Q_OBJECT

public:
    PulsingSymbol(const QString& symbol, int side, const QColor& color, QWidget* parent = nullptr);

    bool isPulsing() const { return m_pulsing; }
    void setPulsing(bool pulsing);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_pixmap;
    int m_side;
    FrameDriver* m_driver;
    bool m_pulsing = false;
};

} // namespace nolvea

#pragma once

#include <QColor>
#include <QScrollBar>

namespace nolvea {

// A thin vertical scroll bar in a card's own ink: a rounded handle on a clear track, no
// arrows, so a dark card never shows the platform's light bar.
class ThinScrollBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int kWidth = 8;

    explicit ThinScrollBar(const QColor& ink, QWidget* parent = nullptr);

    QColor ink() const { return m_ink; }

private:
    QColor m_ink;
};

} // namespace nolvea

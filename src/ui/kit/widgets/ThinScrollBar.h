#pragma once

#include <QColor>
#include <QScrollBar>

class QScrollArea;

namespace nolvea {

// A thin vertical scroll bar in a card's own ink: a rounded handle on a clear track, no
// arrows, so a dark card never shows the platform's light bar.
class ThinScrollBar : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int kWidth = 8;

    explicit ThinScrollBar(const QColor& ink, QWidget* parent = nullptr);

    QColor ink() const { return m_ink; }

    // A clear, frameless area of `height` that scrolls `content` up and down only, with this
    // bar always shown: how a dark card holds text longer than its room.
    static QScrollArea* clearArea(QWidget* content, const QColor& ink, int height);

private:
    QColor m_ink;
};

} // namespace nolvea

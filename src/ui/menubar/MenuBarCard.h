#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

namespace nolvea {

// One card of the tray window: its content padded by 12 on a glass rounded rectangle.
class MenuBarCard : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarCard(std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);

    // How many times the glass was drawn since the card was made.
    int glassDrawings() const { return m_glassDrawings; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintGlass(QPainter& p) const;

    std::optional<QColor> m_tint;
    QImage m_glass; // at the pixel scale it was last put down at
    int m_glassDrawings = 0;
};

} // namespace nolvea

#pragma once

#include <QColor>
#include <QWidget>

namespace nolvea {

// A line one pixel high across its whole width, in one colour: what divides the rows of a card
// or a block of fields.
class Rule : public QWidget {
    Q_OBJECT

public:
    explicit Rule(const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

} // namespace nolvea

#pragma once

#include <QWidget>

namespace nolvea {

class SpringValue;

// A row's chevron, turned and faded by the row's springs, which outlive it.
class DrawerChevron : public QWidget {
    Q_OBJECT

public:
    DrawerChevron(const SpringValue& opacity, const SpringValue& turn, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const SpringValue& m_opacity;
    const SpringValue& m_turn;
};

} // namespace nolvea

#pragma once

#include <QAbstractButton>

namespace nolvea {

// A button that is what its layout holds, from edge to edge: a click anywhere on it, on its
// words, its badge or the space between them, presses it. It draws nothing of its own.
class LayoutButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit LayoutButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace nolvea

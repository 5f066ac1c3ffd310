#pragma once

#include "ui/kit/tokens/SheetLook.h"

#include <QWidget>

namespace nolvea {

// A widget that paints one sheet look behind its children, over its whole rectangle.
class Sheet : public QWidget {
    Q_OBJECT

public:
    explicit Sheet(const SheetLook& look, QWidget* parent = nullptr);

    const SheetLook& look() const { return m_look; }
    void setLook(const SheetLook& look);
    // The sheet lies on its window's clear pixels: where nothing composites the window, its
    // fill is painted solid rather than left dark.
    void setOverClearPixels(bool over);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    SheetLook m_look;
    bool m_overClearPixels = false;
};

} // namespace nolvea

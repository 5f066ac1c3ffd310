#pragma once

#include <QColor>
#include <QFont>

class QLabel;

namespace nolvea {

// The look of a label's text: its size in logical pixels, weight and ink. The text is always
// plain: what it shows comes from the model and its tools, never markup.
struct TextLook {
    double pixels = 13;
    QFont::Weight weight = QFont::Normal;
    QColor ink = Qt::white;

    // Gives `label` this look, keeping the rest of its font and palette.
    void apply(QLabel* label) const;
};

} // namespace nolvea

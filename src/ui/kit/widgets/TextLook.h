#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace nolvea {

// The look of a label's text: its size in logical pixels, weight and ink. The text is always
// plain: what it shows comes from the model and its tools, never markup.
struct TextLook {
    double pixels = 13;
    QFont::Weight weight = QFont::Normal;
    QColor ink = Qt::white;

    // The application's face at this size and weight, for widgets that draw text of their own.
    QFont font() const;
    // Gives `label` this look, keeping the rest of its font and palette.
    void apply(QLabel* label) const;
    // A new label showing `text` in this look.
    QLabel* label(const QString& text = {}, QWidget* parent = nullptr) const;
};

} // namespace nolvea

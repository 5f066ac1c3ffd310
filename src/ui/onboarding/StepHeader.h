#pragma once

#include <QWidget>

class QLabel;

namespace nolvea {

// A page's title block: the big title and, when there is one, its explanation under it. The
// pages of the tracked steps lead with it at the page's edge; the pages standing alone centre
// a bigger one.
class StepHeader : public QWidget {
    Q_OBJECT

public:
    struct Style {
        double size = 36;
        bool centred = false;
        // Between the title and its explanation.
        int gap = 8;
        // The title line's fixed height, for a title whose words change in place; 0 lets the
        // text decide.
        int height = 0;
    };

    StepHeader(const QString& title, const QString& subtitle, Style style,
               QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // Null when the block has no explanation.
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
};

} // namespace nolvea

/*
 * Plain-text label whose size hint and minimum size hint are looked up in a DrawerTextMeasures by
 * text and setting (font, margins, no line cap). QLabel computes them only on a miss, and the
 * result is stored for any later label with the same text and setting.
 */
#include "ui/drawer/DrawerMetaLabel.h"

#include "ui/drawer/DrawerTextMeasures.h"

namespace nolvea {

// Without a shared store the label makes its own, so m_measures is never null.
DrawerMetaLabel::DrawerMetaLabel(const QString& text, std::shared_ptr<DrawerTextMeasures> measures,
                                 QWidget* parent)
    : QLabel(parent)
    , m_measures(measures ? std::move(measures) : std::make_shared<DrawerTextMeasures>()) {
    setTextFormat(Qt::PlainText);
    setText(text);
}

QSize DrawerMetaLabel::sizeHint() const {
    const DrawerTextMeasures::Setting setting{font(), contentsMargins(), 0};
    if (const auto known = m_measures->hint(text(), setting)) return *known;
    const QSize hint = QLabel::sizeHint();
    m_measures->keepHint(text(), setting, hint);
    return hint;
}

QSize DrawerMetaLabel::minimumSizeHint() const {
    const DrawerTextMeasures::Setting setting{font(), contentsMargins(), 0};
    if (const auto known = m_measures->minimum(text(), setting)) return *known;
    const QSize minimum = QLabel::minimumSizeHint();
    m_measures->keepMinimum(text(), setting, minimum);
    return minimum;
}

} // namespace nolvea

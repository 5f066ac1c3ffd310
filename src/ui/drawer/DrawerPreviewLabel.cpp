/*
 * Puts ClampedLabel's height for a width, size hint and fitted lines behind a DrawerTextMeasures.
 * Each answer is looked up by full text, font, margins, line cap and, where asked, width.
 * ClampedLabel computes it only on a miss, and the result is stored for later rows.
 */
#include "ui/drawer/DrawerPreviewLabel.h"

#include "ui/drawer/DrawerTextMeasures.h"

namespace nolvea {

// With no store passed the label makes its own, so m_heights is never null.
DrawerPreviewLabel::DrawerPreviewLabel(int maxLines, std::shared_ptr<DrawerTextMeasures> heights,
                                       QWidget* parent)
    : ClampedLabel(maxLines, parent)
    , m_heights(heights ? std::move(heights) : std::make_shared<DrawerTextMeasures>()) {}

int DrawerPreviewLabel::heightForWidth(int width) const {
    const QString text = fullText();
    const DrawerTextMeasures::Setting setting{font(), contentsMargins(), maxLines()};
    if (const auto known = m_heights->height(text, setting, width)) return *known;
    const int height = ClampedLabel::heightForWidth(width);
    m_heights->keepHeight(text, setting, width, height);
    return height;
}

QSize DrawerPreviewLabel::sizeHint() const {
    const QString text = fullText();
    const DrawerTextMeasures::Setting setting{font(), contentsMargins(), maxLines()};
    if (const auto known = m_heights->hint(text, setting)) return *known;
    const QSize hint = ClampedLabel::sizeHint();
    m_heights->keepHint(text, setting, hint);
    return hint;
}

// The clamped text for a width is cached too, so a row made again skips wrapping it.
QString DrawerPreviewLabel::fitted(int width) const {
    const QString text = fullText();
    const DrawerTextMeasures::Setting setting{font(), contentsMargins(), maxLines()};
    if (auto known = m_heights->lines(text, setting, width)) return *std::move(known);
    QString lines = ClampedLabel::fitted(width);
    m_heights->keepLines(text, setting, width, lines);
    return lines;
}

} // namespace nolvea

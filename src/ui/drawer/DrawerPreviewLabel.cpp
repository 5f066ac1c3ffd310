#include "ui/drawer/DrawerPreviewLabel.h"

namespace nolvea {

namespace {

// More widths than a list asks one label about between two changes.
constexpr qsizetype kWidths = 8;

} // namespace

DrawerPreviewLabel::DrawerPreviewLabel(int maxLines, QWidget* parent)
    : ClampedLabel(maxLines, parent) {}

void DrawerPreviewLabel::checkKey() const {
    const QString text = fullText();
    if (text == m_text && font() == m_font && contentsMargins() == m_margins) return;
    m_text = text;
    m_font = font();
    m_margins = contentsMargins();
    m_heights.clear();
    m_hint = {};
}

int DrawerPreviewLabel::heightForWidth(int width) const {
    checkKey();
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend()) return *known;
    if (m_heights.size() >= kWidths) m_heights.clear();
    const int height = ClampedLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

QSize DrawerPreviewLabel::sizeHint() const {
    checkKey();
    if (!m_hint.isValid()) m_hint = ClampedLabel::sizeHint();
    return m_hint;
}

} // namespace nolvea

/*
 * Caches preview measures per text. Each text keeps the font and margins it was measured with, one
 * size hint and a short list of (width, height) pairs. A lookup misses when the font or margins
 * differ, and storing under new ones wipes that text's old measures first.
 */
#include "ui/drawer/DrawerPreviewHeights.h"

namespace nolvea {

namespace {

// Well past the history's cap of entries; texts of entries long gone are let go at once then.
constexpr qsizetype kTexts = 1000;
// More widths than the layouts ask one preview about.
constexpr qsizetype kWidths = 8;

} // namespace

const DrawerPreviewHeights::Measures*
DrawerPreviewHeights::find(const QString& text, const QFont& font, const QMargins& margins) const {
    const auto it = m_byText.constFind(text);
    if (it == m_byText.cend() || it->font != font || it->margins != margins) return nullptr;
    return &*it;
}

DrawerPreviewHeights::Measures& DrawerPreviewHeights::take(const QString& text, const QFont& font,
                                                           const QMargins& margins) {
    // At 1000 texts a new text empties the whole table instead of evicting one; a text already
    // present never triggers the clear.
    if (m_byText.size() >= kTexts && !m_byText.contains(text)) m_byText.clear();
    Measures& m = m_byText[text];
    if (m.font != font || m.margins != margins) m = Measures{font, margins, {}, {}};
    return m;
}

std::optional<int> DrawerPreviewHeights::height(const QString& text, const QFont& font,
                                                const QMargins& margins, int width) const {
    if (const Measures* m = find(text, font, margins))
        for (const auto& [w, h] : m->heights)
            if (w == width) return h;
    return std::nullopt;
}

void DrawerPreviewHeights::keepHeight(const QString& text, const QFont& font,
                                      const QMargins& margins, int width, int height) {
    Measures& m = take(text, font, margins);
    // Storing a ninth width clears the list first, so it holds at most 8 pairs, which height()
    // searches one by one.
    if (m.heights.size() >= kWidths) m.heights.clear();
    m.heights.append({width, height});
}

std::optional<QSize> DrawerPreviewHeights::hint(const QString& text, const QFont& font,
                                                const QMargins& margins) const {
    const Measures* m = find(text, font, margins);
    // An invalid stored hint, as a freshly taken entry has, counts as missing.
    return m && m->hint.isValid() ? std::optional<QSize>(m->hint) : std::nullopt;
}

void DrawerPreviewHeights::keepHint(const QString& text, const QFont& font, const QMargins& margins,
                                    QSize hint) {
    take(text, font, margins).hint = hint;
}

} // namespace nolvea

/*
 * Keeps measures of the drawer's texts in a hash keyed by the text. Each entry holds the setting
 * it was taken in, a size hint, a minimum size, and two short lists of heights and wrapped lines
 * keyed by width. Every read goes through `find`, which gives nothing back when the stored setting
 * differs from the one asked for. Every write goes through `take`, which resets an entry whose
 * setting differs and empties the whole hash once it holds `kTexts` texts.
 */
#include "ui/drawer/DrawerTextMeasures.h"

namespace nolvea {

namespace {

// Well past the history's cap of entries; texts of entries long gone are let go at once then.
constexpr qsizetype kTexts = 1000;
// More widths than the layouts ask one preview about.
constexpr qsizetype kWidths = 8;

// What was kept for `width`, by width.
template <typename Value, qsizetype N>
std::optional<Value> atWidth(const QVarLengthArray<std::pair<int, Value>, N>& byWidth, int width) {
    // A linear scan over a handful of pairs; the first pair whose width matches is the one
    // returned.
    for (const auto& [w, value] : byWidth)
        if (w == width) return value;
    return std::nullopt;
}

template <typename Value, qsizetype N>
void keepAtWidth(QVarLengthArray<std::pair<int, Value>, N>& byWidth, int width, Value value) {
    // The list is emptied rather than trimmed: the ninth new width drops all eight kept ones,
    // leaving just itself.
    if (byWidth.size() >= kWidths) byWidth.clear();
    byWidth.append({width, std::move(value)});
}

} // namespace

const DrawerTextMeasures::Measures* DrawerTextMeasures::find(const QString& text,
                                                             const Setting& setting) const {
    const auto it = m_byText.constFind(text);
    if (it == m_byText.cend() || !(it->setting == setting)) return nullptr;
    return &*it;
}

DrawerTextMeasures::Measures& DrawerTextMeasures::take(const QString& text,
                                                       const Setting& setting) {
    // Only a text not already kept can trigger the clear, so measures taken for a text already in
    // the hash never wipe the hash.
    if (m_byText.size() >= kTexts && !m_byText.contains(text)) m_byText.clear();
    Measures& m = m_byText[text];
    // A new entry comes default-built, and an old one may hold another font, margins or line
    // count; either way its measures belong to another setting and are dropped together.
    if (!(m.setting == setting)) m = Measures{setting, {}, {}, {}, {}};
    return m;
}

std::optional<int> DrawerTextMeasures::height(const QString& text, const Setting& setting,
                                              int width) const {
    const Measures* m = find(text, setting);
    return m ? atWidth(m->heights, width) : std::nullopt;
}

void DrawerTextMeasures::keepHeight(const QString& text, const Setting& setting, int width,
                                    int height) {
    keepAtWidth(take(text, setting).heights, width, height);
}

std::optional<QSize> DrawerTextMeasures::hint(const QString& text, const Setting& setting) const {
    const Measures* m = find(text, setting);
    // An invalid QSize, as a default-built entry holds, stands for a hint never kept.
    return m && m->hint.isValid() ? std::optional<QSize>(m->hint) : std::nullopt;
}

void DrawerTextMeasures::keepHint(const QString& text, const Setting& setting, QSize hint) {
    take(text, setting).hint = hint;
}

std::optional<QSize> DrawerTextMeasures::minimum(const QString& text,
                                                 const Setting& setting) const {
    const Measures* m = find(text, setting);
    return m && m->minimum.isValid() ? std::optional<QSize>(m->minimum) : std::nullopt;
}

void DrawerTextMeasures::keepMinimum(const QString& text, const Setting& setting, QSize minimum) {
    take(text, setting).minimum = minimum;
}

std::optional<QString> DrawerTextMeasures::lines(const QString& text, const Setting& setting,
                                                 int width) const {
    const Measures* m = find(text, setting);
    return m ? atWidth(m->lines, width) : std::nullopt;
}

void DrawerTextMeasures::keepLines(const QString& text, const Setting& setting, int width,
                                   const QString& lines) {
    keepAtWidth(take(text, setting).lines, width, lines);
}

} // namespace nolvea

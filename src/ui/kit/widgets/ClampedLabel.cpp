#include "ui/kit/widgets/ClampedLabel.h"

#include "support/Graphemes.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace nolvea {

namespace {

// More characters than any line of a label holds: past `maxLines` of them nothing more can
// show, and the text is cut there before any layout, so that a label costs the same for a
// sentence and a megabyte.
constexpr qsizetype kLineCharacters = 400;

QString showable(const QString& text, int maxLines) {
    const QString kept = Graphemes::first(text, qsizetype(maxLines) * kLineCharacters);
    return kept.size() < text.size() ? kept + QStringLiteral("…") : kept;
}

// Start and length of each line of `text` wrapped at `width`.
std::vector<std::pair<int, int>> wrapped(const QString& text, const QFont& font, int width) {
    std::vector<std::pair<int, int>> lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

} // namespace

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    // The lines are broken here, each within the width: the label only draws them.
    setWordWrap(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedLabel::setFullText(const QString& text) {
    const QString kept = showable(text, m_maxLines);
    if (kept == m_full && !QLabel::text().isNull()) return;
    m_full = kept;
    m_fitWidth = -1;
    setAccessibleName(kept);
    refit();
    updateGeometry();
}

void ClampedLabel::setMaxTextWidth(int width) {
    m_maxTextWidth = width;
    updateGeometry();
}

QString ClampedLabel::clamped(const QString& text, const QFont& font, int width, int maxLines) {
    // Runs of blanks and the text's own line breaks are one space: the lines are ours.
    const QString flat = showable(text, maxLines).simplified();
    const auto lines = wrapped(flat, font, width);
    QStringList out;
    const int kept = std::min(int(lines.size()), maxLines);
    for (int i = 0; i + 1 < kept; ++i)
        out << flat.mid(lines[std::size_t(i)].first, lines[std::size_t(i)].second).trimmed();
    if (kept == 0) return {};
    const QString last = flat.mid(lines[std::size_t(kept - 1)].first);
    if (int(lines.size()) <= maxLines) {
        out << last.trimmed();
        return out.join(u'\n');
    }
    // Cut after a whole word where one fits before the ellipsis.
    const QFontMetrics fm(font);
    QString cut = fm.elidedText(last, Qt::ElideRight, width);
    if (cut.endsWith(u'…')) {
        const qsizetype space = last.left(cut.size()).lastIndexOf(u' ');
        if (space > 0) cut = last.left(space).trimmed() + QStringLiteral("…");
    }
    out << cut;
    return out.join(u'\n');
}

int ClampedLabel::lineCount(const QString& text, const QFont& font, int width) {
    return int(wrapped(text.simplified(), font, width).size());
}

int ClampedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int w = std::min(width - m.left() - m.right(), m_maxTextWidth);
    // As tall as the lines drawn, the last one's descenders included: a count of line
    // spacings falls short of them where the font's leading is negative.
    const QString shown = fitted(w);
    const QRect drawn = QFontMetrics(font()).boundingRect(
        QRect(0, 0, std::max(w, 1), QWIDGETSIZE_MAX), Qt::TextWordWrap,
        shown.isEmpty() ? QStringLiteral(" ") : shown);
    return drawn.height() + m.top() + m.bottom();
}

QSize ClampedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    const int natural = QFontMetrics(font()).horizontalAdvance(m_full.simplified()) + 1;
    const int w = std::min(natural, m_maxTextWidth);
    return {w + m.left() + m.right(), heightForWidth(w + m.left() + m.right())};
}

QSize ClampedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    return {0, QFontMetrics(font()).height() + m.top() + m.bottom()};
}

void ClampedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    refit();
}

QString ClampedLabel::fitted(int width) const {
    return clamped(m_full, font(), width, m_maxLines);
}

void ClampedLabel::refit() {
    const int w = std::min(contentsRect().width(), m_maxTextWidth);
    const int width = w > 0 ? w : m_maxTextWidth;
    if (width == m_fitWidth && font() == m_fitFont) return;
    m_fitWidth = width;
    m_fitFont = font();
    // Not laid out yet and unbounded: one line holds it all, and wrapping it would only
    // shape the whole text for nothing.
    QLabel::setText(width == QWIDGETSIZE_MAX ? showable(m_full, m_maxLines).simplified()
                                             : fitted(width));
}

} // namespace nolvea

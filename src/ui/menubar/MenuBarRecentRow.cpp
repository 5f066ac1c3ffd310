/*
 * Draws one recent result as a clickable row: the kind's symbol on the left, the wrapped preview
 * in the middle and a copy mark on the right. lines() wraps the preview at a given text width with
 * QTextLayout, caps it at kMaxLines and elides the rest onto the last line. heightForWidth,
 * sizeHint, shownLines and paintEvent all go through lines(), so measured and drawn heights agree.
 * Hover and focus only add a rounded wash behind the row.
 */
#include "ui/menubar/MenuBarRecentRow.h"

#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/menubar/MenuBarTokens.h"
#include "ui/shared/HistoryList.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace nolvea {

namespace {

// The symbol's frame width, the gap between parts and the copy mark's side; textWidth subtracts
// all of them from the row's width.
constexpr int kKindFrame = 14;
constexpr int kSpacing = 8;
constexpr int kCopySide = 10;
// The width asked for before a layout gives the real one: the tray column's.
constexpr int kNominalWidth = 288;

} // namespace

MenuBarRecentRow::MenuBarRecentRow(const QString& symbol, const QString& output, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_output(output)
    , m_preview(HistoryList::clipped(output, HistoryList::kPreviewLength)) {
    // The preview is clipped to HistoryList::kPreviewLength before any layout, so wrapping only
    // ever handles that much text.
    setFont(MenuBarTokens::font(12));
    setToolTip(QStringLiteral("Copiar"));
    setAccessibleName(QStringLiteral("Copiar: ") + m_preview);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Laid out by height for width: a hint taken at some other width never caps it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MenuBarRecentRow::textWidth(int width) const {
    // Takes away the symbol frame, the copy mark and three gaps: at the nominal 288 this leaves
    // 288 - 14 - 10 - 24 = 240. The floor of 20 stops a very narrow row from laying out text at
    // zero or negative width.
    return std::max(20, width - kKindFrame - kCopySide - 3 * kSpacing);
}

QStringList MenuBarRecentRow::lines(int width) const {
    const QFontMetrics fm(font());
    QTextLayout layout(m_preview, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // When the line about to be made is the last one allowed, all the text from its start is
        // joined with newlines turned into spaces and then elided to the width. This keeps the row
        // at kMaxLines or fewer.
        if (out.size() == kMaxLines - 1) {
            // The rest goes on the last line, cut to fit.
            QString rest = m_preview.mid(line.textStart());
            rest.replace(u'\n', u' ');
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Earlier lines are trimmed of the spaces the wrap leaves at their ends.
        out << m_preview.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // An empty preview yields no line; one empty line keeps the row one line tall rather than
    // zero.
    if (out.isEmpty()) out << QString();
    return out;
}

int MenuBarRecentRow::heightForWidth(int width) const {
    // The height is whole lines only; for example, two lines at a line spacing of 15 give 30.
    return int(lines(textWidth(width)).size()) * QFontMetrics(font()).lineSpacing();
}

QSize MenuBarRecentRow::sizeHint() const {
    return {kNominalWidth, heightForWidth(kNominalWidth)};
}

void MenuBarRecentRow::enterEvent(QEnterEvent* e) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void MenuBarRecentRow::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void MenuBarRecentRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The wash extends 4 pixels past each side and 2 above and below, beyond the row's own rect.
    if (m_hover || hasFocus())
        RoundedSheet::paint(p, QRectF(rect()).adjusted(-4, -2, 4, 2), MenuBarTokens::rowWash());
    const QFontMetrics fm(font());
    const qreal dpr = devicePixelRatioF();
    const QPixmap kind = Symbols::pixmap(m_symbol, 10, GlassInk::secondary(), dpr);
    // Centres the 10-pixel symbol in its 14-pixel frame: (14 - 10) / 2 = 2 from the left.
    if (!kind.isNull()) p.drawPixmap(QPointF((kKindFrame - 10) / 2.0, 2 + 2), kind);

    const int x = kKindFrame + kSpacing;
    const int w = textWidth(width());
    p.setPen(GlassInk::primary());
    p.setFont(font());
    int y = 0;
    for (const QString& line : lines(w)) {
        p.drawText(QRect(x, y, w, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fm.lineSpacing();
    }
    const QPixmap copy =
        Symbols::pixmap(QStringLiteral("doc.on.doc"), kCopySide, GlassInk::tertiary(), dpr);
    if (!copy.isNull())
        p.drawPixmap(QPointF(width() - kCopySide, (fm.lineSpacing() - kCopySide) / 2.0), copy);
}

} // namespace nolvea

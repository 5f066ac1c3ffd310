/*
 * Draws one clickable row of recent history: an icon widget on the left, the entry's title cut to
 * fit, its relative age on the right, and on hover a rounded wash and a chevron. Entering and
 * leaving only set the spring's target. The FrameDriver then advances m_highlight each frame, and
 * paintEvent reads its value, so the wash and the chevron fade together. The age is worked out
 * from the clock again on every paint.
 */
#include "ui/notch/RecentTaskRow.h"

#include "support/Clock.h"
#include "ui/kit/motion/FrameDriver.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/notch/NotchTokens.h"
#include "ui/notch/RecentEntries.h"
#include "ui/shared/HistoryEntryIcon.h"
#include "ui/shared/HistoryList.h"

#include <QPainter>

#include <algorithm>

namespace nolvea {

RecentTaskRow::RecentTaskRow(HistoryEntry entry, QWidget* parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
    , m_icon(new HistoryEntryIcon(m_entry.kind, kIconSide, this))
    , m_driver(new FrameDriver(this, [this](double dt) { return m_highlight.advance(dt); })) {
    const QString title = RecentEntries::title(m_entry);
    setAccessibleName(title);
    setAccessibleDescription(HistoryList::kindLabel(m_entry.kind));
    setToolTip(QStringLiteral("Ver conversa inteira"));
    setCursor(Qt::PointingHandCursor);
    // Clicks pass through the icon to the row, so the whole row acts as one button.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RecentTaskRow::resizeEvent(QResizeEvent*) {
    // Centred vertically, 8 px from the left; in a 34 px row the 24 px icon sits at y = 5.
    m_icon->move(8, (height() - kIconSide) / 2);
}

void RecentTaskRow::enterEvent(QEnterEvent*) {
    m_hovering = true;
    m_driver->animate(m_highlight, 1, Theme::snappy());
}

void RecentTaskRow::leaveEvent(QEvent*) {
    m_hovering = false;
    m_driver->animate(m_highlight, 0, Theme::snappy());
}

void RecentTaskRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // Clamped to 0..1 before it is used as the wash strength and the chevron's alpha.
    const double highlight = std::clamp(m_highlight.value(), 0.0, 1.0);
    if (highlight > 0.001) RoundedSheet::paint(p, r, NotchTokens::rowWash(highlight));
    const int cy = height() / 2;

    QFont small = font();
    BrandFont::setPixels(small, 10);
    const QString age = RecentEntries::relativeDate(m_entry.date, Clock::shared().now(), false);
    const int ageWidth = QFontMetrics(small).horizontalAdvance(age);
    const int chevron = 12;
    // Right edge of the age text. The chevron's 12 px slot, an 8 px margin and a 6 px gap are
    // reserved even when no chevron shows, so the age does not move on hover. At width 300, right
    // = 300 - 8 - 12 - 6 = 274.
    const int right = width() - 8 - chevron - 6;
    p.setFont(small);
    p.setPen(GlassInk::tertiary());
    p.drawText(QRect(right - ageWidth, 0, ageWidth, height()), Qt::AlignVCenter, age);
    if (highlight > 0.001)
        p.drawPixmap(
            QRect(width() - 8 - chevron, cy - 5, 10, 10),
            Symbols::pixmap(QStringLiteral("chevron.right"), 10, GlassInk::ink(0.5 * highlight)));

    QFont f = font();
    BrandFont::setPixels(f, 12);
    p.setFont(f);
    p.setPen(GlassInk::ink(0.85));
    const int left = 8 + kIconSide + 10;
    // The title runs from after the icon (left = 8 + 24 + 10 = 42) to 8 px before the age. With
    // width 300 and a 40 px age, room = 274 - 40 - 8 - 42 = 184. On a narrow row it can go below
    // zero, which is why the eliding width is clamped at 0.
    const int room = right - ageWidth - 8 - left;
    // Simplified, so line breaks and runs of spaces become single spaces before the title is cut
    // to one line.
    QString title = RecentEntries::title(m_entry).simplified();
    title = QFontMetrics(f).elidedText(title, Qt::ElideRight, std::max(0, room));
    p.drawText(QRect(left, 0, room, height()), Qt::AlignVCenter, title);
}

} // namespace nolvea

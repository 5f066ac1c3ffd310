/*
 * Computes where the pill's panel sits on screen and where the glass group's rectangles sit inside
 * that panel. The first result is in screen coordinates and the second is in panel coordinates.
 * The group layout uses the panel size, so a caller places the panel first and lays out the group
 * inside it.
 */
#include "ui/pill/PillPlacement.h"

#include <algorithm>

namespace nolvea {

std::optional<QRect> PillPlacement::panelFrame(QPoint pointer, const QList<ScreenArea>& screens,
                                               std::optional<ScreenArea> fallback) {
    std::optional<ScreenArea> target;
    for (const ScreenArea& s : screens)
        if (s.frame.contains(pointer)) {
            target = s;
            break;
        }
    // A pointer outside every screen frame falls back to the given screen. With neither a match
    // nor a fallback, there is no frame.
    if (!target) target = fallback;
    if (!target) return std::nullopt;
    const QRect a = target->available;
    // With an available area of (0,0,1920,1080), the frame is x = 960 − 320 = 640 and y = 1080 − 8
    // − 460 = 612.
    return QRect(a.x() + a.width() / 2 - kPanelSize.width() / 2,
                 a.y() + a.height() - kBottomGap - kPanelSize.height(), kPanelSize.width(),
                 kPanelSize.height());
}

PillPlacement::Group PillPlacement::group(QSize panel, QSize pill, std::optional<QSize> bubble,
                                          bool agentDrop, bool lockDrop) {
    // The row is the pill plus each drop shown and its gap. Its height is the tallest of these, so
    // the pill and the drops centre on one line.
    const int rowWidth = (agentDrop ? kAgentDrop + kDropGap : 0) + pill.width() +
                         (lockDrop ? kDropGap + kLockDrop : 0);
    const int rowHeight =
        std::max({pill.height(), agentDrop ? kAgentDrop : 0, lockDrop ? kLockDrop : 0});
    const int rowBottom = panel.height() - kBottomPadding;
    const int rowTop = rowBottom - rowHeight;
    const int centreY = rowTop + rowHeight / 2;
    // For a 640 panel, a 200×46 pill and only the agent drop: rowWidth = 248, rowTop = 446 − 46 =
    // 400, x = 196. The drop lands at (196,403) and the pill at (244,400).
    int x = (panel.width() - rowWidth) / 2;

    Group g;
    if (agentDrop) {
        g.agentDrop = QRect(x, centreY - kAgentDrop / 2, kAgentDrop, kAgentDrop);
        x += kAgentDrop + kDropGap;
    }
    g.pill = QRect(x, rowTop + (rowHeight - pill.height()) / 2, pill.width(), pill.height());
    x += pill.width();
    if (lockDrop) g.lockDrop = QRect(x + kDropGap, centreY - kLockDrop / 2, kLockDrop, kLockDrop);
    // The bubble centres on the panel, not on the row, and sits kBubbleGap above the row's top.
    if (bubble)
        g.bubble = QRect((panel.width() - bubble->width()) / 2,
                         rowTop - kBubbleGap - bubble->height(), bubble->width(), bubble->height());
    return g;
}

} // namespace nolvea

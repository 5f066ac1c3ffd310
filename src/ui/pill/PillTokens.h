#pragma once

#include <QColor>
#include <QMargins>

namespace nolvea {

// The pill's tokens: the capsule and the cards it grows into, the live-text bubble above it and
// the tint of its glass.
namespace PillTokens {

// The capsule at rest between stages, and the padding of its stage content.
inline constexpr int kCapsuleHeight = 46;
inline constexpr int kCapsuleRadius = 23;
inline constexpr QMargins kCapsulePadding(8, 0, 14, 0);
// The confirmation and answer cards; a card that shows a mail draft is wider.
inline constexpr int kCardWidth = 420;
inline constexpr int kMailCardWidth = 580;
inline constexpr int kCardRadius = 26;
inline constexpr QMargins kCardPadding(16, 16, 16, 16);
// The bubble of the words heard: at most this wide before it wraps.
inline constexpr int kBubbleWidth = 420;
inline constexpr int kBubbleRadius = 18;
inline constexpr QMargins kBubblePadding(16, 9, 16, 9);
// The spacing within which the group's shapes melt together.
inline constexpr double kGlassSpacing = 18;

// The tint of every glass surface of the pill.
QColor glass();

} // namespace PillTokens

} // namespace nolvea

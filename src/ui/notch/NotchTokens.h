#pragma once

#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/SheetLook.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLineEdit;

namespace nolvea {

// The island's tokens: white text at fixed strengths on black, plain text only; its corners and
// the sheets of its cards.
namespace NotchTokens {

// The flared shoulders where the island meets the top edge.
inline constexpr int kShoulder = 8;
// The lower corners: of the compact and listening island, and of the island opened into a card.
inline constexpr double kCompactRadius = 13;
inline constexpr double kOpenRadius = 28;

// The quiet ink of captions and subtitles, and of the fields' placeholder and glyph.
QColor quiet();

// The capsule behind the working card's progress text; on several lines, a rounded box of the
// one line's ends.
SheetLook progressCapsule();
// A field's capsule, its wash at `fill`.
SheetLook field(double fill);
// The faint capsule of a label in its own `ink`.
SheetLook tag(const QColor& ink);
// A recent task row's wash as far as the pointer's highlight has come (0...1).
SheetLook rowWash(double highlight);

// A one-line field on a faint capsule, as the request and reply fields are.
void styleField(QLineEdit* field, double pixels);
// A symbol by name; a tool's symbol we have no drawing for shows as sparkles.
QPixmap symbol(const QString& name, int side, const QColor& color);

} // namespace NotchTokens

} // namespace nolvea

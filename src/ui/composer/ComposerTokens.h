#pragma once

#include "ui/kit/tokens/SheetLook.h"

#include <QColor>
#include <QFont>
#include <QString>

class QComboBox;
class QLineEdit;

namespace nolvea {

// The composer's tokens, white on the overlay's dark glass: its type, inks and sheets, and the
// fields dressed in them.
namespace ComposerTokens {

// Every row of the fields block is one field high; its labels stand in a column this wide.
inline constexpr int kRowHeight = 26;
inline constexpr int kLabelWidth = 50;
// The least width of the entry that takes a new recipient, which fills the rest of its line;
// the width of the one that edits a recipient's address, room for its placeholder.
inline constexpr int kNewRecipientWidth = 70;
inline constexpr int kAddressFieldWidth = 130;

QFont font(double pixels, QFont::Weight weight = QFont::Normal);
QColor warning(double opacity = 1);
// The send button's fill.
QColor sendGreen();
// The rule between the rows of the fields block.
QColor rule();
// A recipient's address beside the name, and the avatar behind the initials.
QColor addressInk();
QColor avatarFill();

// The fields block's and the body's well.
SheetLook well();
// A recipient's capsule, edged in the warning colour while its address is not valid.
SheetLook chip(bool valid);
// The quoted original e-mail, and the bar along its leading edge.
SheetLook quotedCard();
SheetLook quotedBar();

// A borderless single-line field.
void plainField(QLineEdit* field, double pixels, QFont::Weight weight = QFont::Normal);
// A picker in the card's inks, its list of choices too: white words on the dark glass.
void picker(QComboBox* box, double pixels);

} // namespace ComposerTokens

} // namespace nolvea

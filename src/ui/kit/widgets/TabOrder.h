#pragma once

#include <QList>

class QWidget;

// Tab through a view in the order its layouts draw it: down its columns, along its rows.
// Qt's own order is the order in which the controls joined the window, so a row built again
// (another provider's fields, a list read anew) went to the end of it.
namespace nolvea::TabOrder {

// Keeps `root`'s controls in drawn order: set now, and again before each Tab in its window.
void followLayout(QWidget* root);

// The controls Tab stops at in `root`, in drawn order (hidden and disabled ones included,
// which Tab passes over).
QList<QWidget*> drawnOrder(QWidget* root);

} // namespace nolvea::TabOrder

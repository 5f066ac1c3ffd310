/*
 * Gives a picker or field an accessible name and a buddy label that a screen reader follows. label
 * sets the name only if none is set. It then points a visible label at the control when both share
 * a parent. Otherwise it reuses or creates a hidden label under the control's parent, found again
 * by object name and buddy.
 */
#include "ui/kit/widgets/ControlLabel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace nolvea::ControlLabel {

namespace {

// This object name lets unseenLabelOf tell its own hidden labels apart from the parent's other
// direct children.
constexpr const char* kUnseen = "nolveaUnseenLabel";

// The unseen label of `control` in its parent, made once.
QLabel* unseenLabelOf(QWidget* control) {
    QWidget* parent = control->parentWidget();
    // Matching by name and buddy means repeated calls for one control reuse a single hidden label
    // instead of adding another.
    for (QLabel* l :
         parent->findChildren<QLabel*>(QString::fromLatin1(kUnseen), Qt::FindDirectChildrenOnly))
        if (l->buddy() == control) return l;
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(kUnseen));
    l->setTextFormat(Qt::PlainText);
    l->hide();
    l->setBuddy(control);
    return l;
}

} // namespace

bool isPickerOrField(const QWidget* w) {
    // Scroll bars are sliders too, so they are rejected before the QAbstractSlider test could
    // accept them.
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

void label(QWidget* control, const QString& title, QLabel* shown) {
    if (!control || title.isEmpty()) return;
    if (control->accessibleName().isEmpty()) control->setAccessibleName(title);
    if (shown && shown->parentWidget() == control->parentWidget()) {
        // Setting it again would lay the label out anew.
        if (shown->buddy() != control) shown->setBuddy(control);
        return;
    }
    // With no parent there is nowhere to place a hidden label, so only the accessible name is set.
    if (!control->parentWidget()) return;
    QLabel* unseen = unseenLabelOf(control);
    // The text is compared first so that an unchanged title does not touch the label.
    if (unseen->text() != title) unseen->setText(title);
}

} // namespace nolvea::ControlLabel

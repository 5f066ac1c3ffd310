#pragma once

#include "core/EmailRecipient.h"
#include "ui/composer/EmailComposerPresentation.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace nolvea {

class ReplaceTransition;
class WidthMotion;

// One recipient as a token: initials, name, and its address as text, as a choice among the
// contact's addresses, or as a field to complete. Each keystroke in the field is handed on,
// so the draft (and whether it can be sent) follows the typing; the field stays while it is
// being typed in and gives way to the address as text once finished (Return, Tab or leaving
// it) with a valid one. A shown address can be clicked to edit it again.
class RecipientChip : public QWidget {
    Q_OBJECT

public:
    explicit RecipientChip(EmailRecipient recipient, QWidget* parent = nullptr);

    const EmailRecipient& recipient() const { return m_recipient; }
    // Shows `r`; a field being typed in keeps its text.
    void setRecipient(const EmailRecipient& r);

    QLabel* avatar() const { return m_avatar; }
    QLabel* nameLabel() const { return m_name; }
    QToolButton* addressButton() const { return m_address; }
    // Another address taking the place of the shown one: the two cross-fade as the width
    // follows.
    ReplaceTransition& addressChange() const { return *m_addressChange; }
    WidthMotion& addressWidth() const { return *m_addressWidth; }
    QLineEdit* addressField() const { return m_field; }
    QToolButton* removeButton() const { return m_remove; }
    // Whether the address shows as text (while typed, in the field itself, as it will look).
    bool showsAddressAsText() const;

Q_SIGNALS:
    void removeRequested(const QUuid& id);
    void addressChanged(const QUuid& id, const QString& address);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void finishEditing();
    void styleField(bool asText);

    // The room a field's text keeps from its edges, so the caret never clips a letter.
    static constexpr int kFieldMargin = 3;

    EmailRecipient m_recipient;
    bool m_editing = false; // the field is being typed in, or was asked for again
    EmailComposerPresentation::Chip m_shown;
    QLabel* m_avatar;
    QLabel* m_name;
    QToolButton* m_address;
    ReplaceTransition* m_addressChange;
    WidthMotion* m_addressWidth;
    QLineEdit* m_field;
    QToolButton* m_remove;
};

} // namespace nolvea

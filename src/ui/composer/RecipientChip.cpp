/*
 * Shows one recipient as a rounded token whose content comes from EmailComposerPresentation::chip.
 * refresh recomputes that content from the recipient and from whether its field is being edited.
 * The address shows either as a tool button (plain text, or a menu of choices) or as a line edit.
 * refresh switches between the two, moves focus from one to the other, and cross-fades a changed
 * address while its width follows. The field emits addressChanged on each edit and again when
 * editing finishes, and removeRequested comes from the x button. New values arrive through
 * setRecipient, which ignores an equal recipient.
 */
#include "ui/composer/RecipientChip.h"

#include "ui/composer/ComposerMotion.h"
#include "ui/composer/ComposerTokens.h"
#include "ui/composer/EmailComposerPresentation.h"
#include "ui/kit/motion/ReplaceTransition.h"
#include "ui/kit/motion/Transitions.h"
#include "ui/kit/motion/WidthMotion.h"
#include "ui/kit/paint/RoundedSheet.h"
#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/widgets/TextLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

namespace nolvea {

using Part = EmailComposerRules::AddressPart;

RecipientChip::RecipientChip(EmailRecipient recipient, QWidget* parent)
    : QWidget(parent)
    , m_recipient(std::move(recipient)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 8, 3);
    row->setSpacing(6);
    m_avatar = TextLook{.pixels = 9, .weight = QFont::Bold, .ink = Qt::white}.label();
    m_avatar->setFixedSize(20, 20);
    m_avatar->setAlignment(Qt::AlignCenter);
    // A radius of 10 on the fixed 20×20 label makes the initials sit in a circle.
    m_avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
                                .arg(ComposerTokens::avatarFill().name()));
    row->addWidget(m_avatar);
    m_name = TextLook{.pixels = 12, .weight = QFont::Medium, .ink = GlassInk::ink()}.label();
    row->addWidget(m_name);

    m_address = new QToolButton(this);
    m_address->setAutoRaise(true);
    m_address->setFont(ComposerTokens::font(11));
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 0; color: rgba(%1,%2,%3,%4); }"
                       "QToolButton::menu-indicator { image: none; }")
            .arg(ComposerTokens::addressInk().red())
            .arg(ComposerTokens::addressInk().green())
            .arg(ComposerTokens::addressInk().blue())
            .arg(ComposerTokens::addressInk().alpha()));
    connect(m_address, &QToolButton::clicked, this, [this] {
        // A button with a menu opens the choices instead; only a plain address goes back to being
        // edited.
        if (m_address->menu()) return;
        m_editing = true;
        // The field opens on the address there is, whatever it held when last typed in.
        m_field->setText(m_recipient.address);
        // With m_editing set, refresh hides the button and shows the field.
        refresh();
        m_field->setFocus(Qt::MouseFocusReason);
        m_field->selectAll();
    });
    row->addWidget(m_address);
    const SpringSpec change = ComposerMotion::spring(ComposerMotion::Change::recipients);
    m_addressChange = new ReplaceTransition(m_address, change, &Transitions::fade);
    m_addressWidth = new WidthMotion(m_address, change);
    // The width motion is given the cross-fade's leaving copy of the address through this
    // companion.
    m_addressWidth->setCompanion([this] { return m_addressChange->leaving(); });

    m_field = new QLineEdit(this);
    ComposerTokens::plainField(m_field, 11);
    m_field->setPlaceholderText(QStringLiteral("e-mail"));
    m_field->setFixedWidth(ComposerTokens::kAddressFieldWidth);
    // textEdited fires only for the person's edits, not for setText, so refresh filling the field
    // does not emit addressChanged.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editing = true;
        const QString typed = text.trimmed();
        // The text is trimmed and emitted only when it differs from the current address, so adding
        // spaces alone sends nothing.
        if (typed != m_recipient.address) Q_EMIT addressChanged(m_recipient.id, typed);
        // As text, the field is as wide as what it holds.
        if (showsAddressAsText()) {
            // The field is restyled to the width of its new text, then the chip resizes around it.
            styleField(true);
            adjustSize();
            updateGeometry();
        }
    });
    // editingFinished fires on Return or when the field loses focus.
    connect(m_field, &QLineEdit::editingFinished, this, &RecipientChip::finishEditing);
    row->addWidget(m_field);

    m_remove = new QToolButton(this);
    m_remove->setAutoRaise(true);
    m_remove->setIcon(Symbols::icon(QStringLiteral("xmark"), GlassInk::secondary()));
    m_remove->setIconSize({8, 8});
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    connect(m_remove, &QToolButton::clicked, this,
            [this] { Q_EMIT removeRequested(m_recipient.id); });
    row->addWidget(m_remove);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

void RecipientChip::setRecipient(const EmailRecipient& r) {
    // An equal recipient returns early, so the menu is not rebuilt and no fade starts.
    if (r == m_recipient) return;
    m_recipient = r;
    refresh();
}

void RecipientChip::finishEditing() {
    // A hidden field's leftover text must not overwrite an address set since the field was hidden.
    if (!m_field->isVisible()) return;
    const QString typed = m_field->text().trimmed();
    // m_editing is cleared before refresh, so a valid finished address can turn back into text.
    m_editing = false;
    if (typed != m_recipient.address) Q_EMIT addressChanged(m_recipient.id, typed);
    refresh();
}

void RecipientChip::refresh() {
    // The presentation is stored so that showsAddressAsText and paintEvent read the same one
    // refresh applied.
    m_shown = EmailComposerPresentation::chip(m_recipient, m_editing);
    const EmailComposerPresentation::Chip& c = m_shown;
    setAccessibleName(c.accessibleName);
    m_avatar->setText(c.initials);
    m_avatar->setAccessibleName(c.initialsName);
    m_name->setText(c.name);
    m_name->setVisible(!c.name.isEmpty());

    // The button's visibility before this refresh decides below whether a new address animates in
    // or just appears.
    const bool shown = m_address->isVisible();
    // The field keeps the keyboard while it is typed in; a complete address in it looks as
    // the address does as text.
    const bool field = c.address == Part::entry || m_editing;
    // A field finished with Return hands the keyboard to the address it became, not to
    // whatever follows it (the remove button, where Space would undo the correction).
    const bool typedIn = m_field->hasFocus();
    m_address->setVisible(!field);
    if (!field && typedIn) {
        // Leaving the field would finish it again, with its text over the address just set.
        const QSignalBlocker quiet(m_field);
        m_address->setFocus(Qt::OtherFocusReason);
    }
    m_field->setVisible(field);
    styleField(c.address != Part::entry);
    // Only a real change of text sets it, so unchanged refreshes start no cross-fade.
    if (c.addressText != m_address->text()) {
        // Only a shown address gives way to another; one coming from the field just shows.
        if (shown && c.address != Part::entry) {
            m_addressWidth->change([&] {
                m_addressChange->aboutToChange();
                m_address->setText(c.addressText);
            });
        } else {
            m_address->setText(c.addressText);
        }
    }
    // The menu is rebuilt on each refresh. deleteLater keeps the old one alive until control
    // returns to the event loop, even if this refresh is reached from one of that menu's own
    // actions.
    if (c.address == Part::choice) {
        auto* menu = new QMenu(m_address);
        for (const QString& a : c.choices)
            menu->addAction(a, this, [this, a] { Q_EMIT addressChanged(m_recipient.id, a); });
        QMenu* old = m_address->menu();
        m_address->setMenu(menu);
        m_address->setPopupMode(QToolButton::InstantPopup);
        if (old) old->deleteLater();
    } else if (QMenu* old = m_address->menu()) {
        m_address->setMenu(nullptr);
        old->deleteLater();
    }
    m_address->setAccessibleName(c.addressName);
    // Text being typed is the person's: a new value of the draft does not replace it.
    if (c.address == Part::entry && !m_field->hasFocus()) m_field->setText(m_recipient.address);
    m_field->setAccessibleName(c.fieldName);
    m_remove->setAccessibleName(c.removeName);
    // Visibility and text changed above, so the fixed-size chip recomputes its size and asks its
    // layout again.
    adjustSize();
    updateGeometry();
    update();
}

void RecipientChip::styleField(bool asText) {
    // As text, the field uses the address colour; as an entry, it uses white.
    const QColor ink = asText ? ComposerTokens::addressInk() : QColor(Qt::white);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                               .arg(ink.name(QColor::HexArgb)));
    m_field->setPlaceholderText(asText ? QString() : QStringLiteral("e-mail"));
    // As text, the field is as wide as its text plus both margins (150 px of text gives 156 px).
    // As an entry, it takes the fixed entry width.
    m_field->setFixedWidth(asText ? m_field->fontMetrics().horizontalAdvance(m_field->text()) +
                                        2 * kFieldMargin
                                  : ComposerTokens::kAddressFieldWidth);
}

bool RecipientChip::showsAddressAsText() const {
    return m_shown.address != Part::entry;
}

void RecipientChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fill depends on whether the presentation marks the recipient incomplete.
    RoundedSheet::paint(p, QRectF(rect()), ComposerTokens::chip(!m_shown.incomplete));
}

} // namespace nolvea

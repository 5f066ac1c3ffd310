/*
 * A settings card: an optional title label, then a Sheet whose vertical layout receives the rows
 * from add and addDivider, then a footer label. The footer is always created and only hidden, so
 * setFooter can show it later. It switches between plain text and selectable rich text, depending
 * on which setter ran last.
 */
#include "ui/kit/widgets/SettingsCard.h"

#include "ui/kit/paint/Sheet.h"
#include "ui/kit/tokens/SheetLooks.h"
#include "ui/kit/widgets/SettingsText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace nolvea {

namespace {

QLabel* indented(QLabel* label) {
    // The text sits 2 px in from the card's left edge.
    label->setContentsMargins(2, 0, 0, 0);
    return label;
}

} // namespace

SettingsCard::SettingsCard(std::optional<QString> title, std::optional<QString> footer,
                           QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    if (title) {
        // Without a title, m_title stays null, so titleLabel returns nullptr.
        m_title = indented(SettingsText::label(*title, SettingsText::Style::cardTitle, this));
        m_title->setAccessibleName(*title);
        outer->addWidget(m_title);
    }
    auto* sheet = new Sheet(SheetLooks::folhaFundo(14, false), this);
    m_content = new QVBoxLayout(sheet);
    m_content->setContentsMargins(16, 16, 16, 16);
    m_content->setSpacing(14);
    outer->addWidget(sheet);
    // The footer is created empty; setFooter, just below, sets its text and whether it shows.
    m_footer = indented(SettingsText::label({}, SettingsText::Style::cardFooter, this));
    outer->addWidget(m_footer);
    setFooter(footer);
}

void SettingsCard::add(QWidget* content) {
    m_content->addWidget(content);
}

void SettingsCard::addDivider() {
    m_content->addWidget(SettingsText::divider());
}

void SettingsCard::setFooter(const std::optional<QString>& footer) {
    // Format and interaction are reset each time because setSelectableFooter may have switched
    // them; as plain text, the note is never read as HTML.
    m_footer->setTextFormat(Qt::PlainText);
    m_footer->setTextInteractionFlags(Qt::NoTextInteraction);
    m_footer->setText(footer.value_or(QString()));
    m_footer->setVisible(footer.has_value());
}

void SettingsCard::setSelectableFooter(const QString& richText) {
    m_footer->setTextFormat(Qt::RichText);
    m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_footer->setText(richText);
    // The rich-text footer is always shown, even when given an empty string.
    m_footer->setVisible(true);
}

std::optional<QString> SettingsCard::footer() const {
    if (m_footer->isHidden()) return std::nullopt;
    // In rich-text mode this returns the markup as it was given.
    return m_footer->text();
}

} // namespace nolvea

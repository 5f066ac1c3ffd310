/*
 * A settings row: the title and detail labels stacked on the left, a 16 px gap, then the optional
 * trailing control at the right. setDetail shows or hides the detail and mirrors it into the
 * control's accessible description. labelControls runs at construction, on each title change and
 * on every layout request, so controls added later are labelled by the title too.
 */
#include "ui/kit/widgets/SettingRow.h"

#include "ui/kit/widgets/ControlLabel.h"
#include "ui/kit/widgets/SettingsText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nolvea {

SettingRow::SettingRow(const QString& title, std::optional<QString> detail, QWidget* trailing,
                       QWidget* parent)
    : QWidget(parent)
    , m_trailing(trailing) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = SettingsText::label(title, SettingsText::Style::rowTitle, this);
    // The detail starts empty; setDetail at the end of the constructor fills it and sets whether
    // it shows.
    m_detail = SettingsText::label({}, SettingsText::Style::rowDetail, this);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addSpacing(16);
    if (trailing) {
        // The row becomes the control's parent, so the row owns it.
        trailing->setParent(this);
        // This fills only an empty name, and only once: a later setTitle does not rename the
        // control.
        if (trailing->accessibleName().isEmpty()) trailing->setAccessibleName(title);
        row->addWidget(trailing, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    setDetail(detail);
    labelControls();
}

QString SettingRow::title() const {
    return m_title->text();
}

void SettingRow::setTitle(const QString& title) {
    m_title->setText(title);
    labelControls();
}

std::optional<QString> SettingRow::detail() const {
    // A hidden detail means none; a detail given as an empty string shows as an empty label and
    // returns "".
    if (m_detail->isHidden()) return std::nullopt;
    return m_detail->text();
}

void SettingRow::setDetail(const std::optional<QString>& detail) {
    m_detail->setText(detail.value_or(QString()));
    m_detail->setVisible(detail.has_value());
    // Passing nullopt clears the control's description.
    if (m_trailing) m_trailing->setAccessibleDescription(detail.value_or(QString()));
}

// The pickers and fields of the row, those its control swaps in later included, read by the
// row's title.
void SettingRow::labelControls() {
    if (!m_trailing) return;
    if (ControlLabel::isPickerOrField(m_trailing)) {
        // Only when the control itself is a picker or field is the title label passed along as
        // well.
        ControlLabel::label(m_trailing, title(), m_title);
        return;
    }
    // Descendants whose parent is itself a picker or field are skipped, so only the outermost
    // picker or field is labelled.
    for (QWidget* w : m_trailing->findChildren<QWidget*>())
        if (ControlLabel::isPickerOrField(w) && !ControlLabel::isPickerOrField(w->parentWidget()))
            ControlLabel::label(w, title());
}

bool SettingRow::event(QEvent* e) {
    // Relabelling on each layout request catches controls swapped into the trailing widget after
    // construction.
    if (e->type() == QEvent::LayoutRequest) labelControls();
    return QWidget::event(e);
}

} // namespace nolvea

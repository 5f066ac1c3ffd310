/*
 * Builds one checkable push button per label and registers each in a QButtonGroup under its index
 * as id. Clicks reach activated through the group's idClicked. currentIndex and setCurrentIndex
 * read and set the group's checked id. The buttons share the fixed width equally and are styled so
 * that only the row's outer corners are rounded.
 */
#include "ui/kit/widgets/SegmentedPicker.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/kit/widgets/SettingsText.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace nolvea {

SegmentedPicker::SegmentedPicker(const QStringList& labels, int width, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each button is added with stretch 1, so the fixed width is split evenly among them.
    setFixedWidth(width);
    const QString ink = Brand::tinta().name();
    const QString edge = Brand::bordaCampo().name();
    const QString on = Brand::roxo().name();
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i], this);
        b->setCheckable(true);
        // An either-or choice: read as radio buttons, arrows move along the row.
        b->setAutoExclusive(true);
        b->setAccessibleName(labels[i]);
        b->setFont(SettingsText::systemFont(12, QFont::Medium));
        b->setCursor(Qt::PointingHandCursor);
        // For three labels the radii are 6px/0, 0/0 and 0/6px; a single label gets 6px on both
        // sides.
        const QString left = i == 0 ? QStringLiteral("6px") : QStringLiteral("0");
        const QString right = i == labels.size() - 1 ? QStringLiteral("6px") : QStringLiteral("0");
        // The arguments fill in order: %1 ink, %2 edge, %3 the checked colour, %4 the left radii,
        // %5 the right radii.
        b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %2;"
                                        "border-top-left-radius:%4;border-bottom-left-radius:%4;"
                                        "border-top-right-radius:%5;border-bottom-right-radius:%5;"
                                        "padding:4px 6px;}"
                                        "QPushButton:checked{background:%3;color:white;"
                                        "border-color:%3;}")
                             .arg(ink, edge, on, left, right));
        m_group->addButton(b, i);
        row->addWidget(b, 1);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::activated);
}

int SegmentedPicker::currentIndex() const {
    // This is -1 while no button is checked, as after construction, since none is checked there.
    return m_group->checkedId();
}

void SegmentedPicker::setCurrentIndex(int index) {
    const QSignalBlocker block(m_group);
    // An index with no button, such as -1 or one past the end, leaves the choice unchanged; the
    // blocker keeps the group silent while checking.
    if (QAbstractButton* b = m_group->button(index)) b->setChecked(true);
}

} // namespace nolvea

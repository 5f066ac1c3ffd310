#pragma once

#include "core/HistoryEntry.h"
#include "ui/kit/motion/SpringValue.h"

#include <QAbstractButton>

namespace nolvea {

class FrameDriver;
class HistoryEntryIcon;

// One recent entry in the hover panel: its icon, title and age; a click opens it in place.
class RecentTaskRow : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kIconSide = 24;

    explicit RecentTaskRow(HistoryEntry entry, QWidget* parent = nullptr);

    const HistoryEntry& entry() const { return m_entry; }
    HistoryEntryIcon* icon() const { return m_icon; }
    QSize sizeHint() const override { return {300, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    HistoryEntry m_entry;
    HistoryEntryIcon* m_icon;
    bool m_hovering = false;
    // The highlight and the chevron, faded in and out with the quick spring.
    SpringValue m_highlight{0};
    FrameDriver* m_driver;
};

} // namespace nolvea

#pragma once

#include <QToolButton>

namespace nolvea {

// A row that opens and closes what lies under it: an arrow and a title. A screen reader finds a
// button that is expandable and tells whether it is open, not a check box.
class DisclosureButton : public QToolButton {
    Q_OBJECT

public:
    explicit DisclosureButton(const QString& title, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);

Q_SIGNALS:
    void openChanged(bool open);

private:
    bool m_open = false;
};

} // namespace nolvea

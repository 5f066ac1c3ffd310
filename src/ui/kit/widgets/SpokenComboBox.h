#pragma once

#include <QComboBox>

namespace nolvea {

// A pop-up whose items show one text and are read aloud by another: "Menu ☰" on screen is
// "Menu" to a screen reader, which would otherwise spell the symbol out. A screen reader on
// this desktop names a picker by its current text, so the spoken text is the item's own and
// the shown one is drawn over it, closed and open alike.
class SpokenComboBox : public QComboBox {
public:
    explicit SpokenComboBox(QWidget* parent = nullptr);

    void addItem(const QString& shown, const QString& spoken);
    QString shownText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace nolvea

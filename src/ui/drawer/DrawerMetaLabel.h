#pragma once

#include <QLabel>

#include <memory>

namespace nolvea {

class DrawerTextMeasures;

// A row's meta line (its time and where it was said): one line whose size hints are kept in
// `measures`, which the drawer's rows share; measuring the line was three layouts of its text
// each time a row was made.
class DrawerMetaLabel : public QLabel {
    Q_OBJECT

public:
    DrawerMetaLabel(const QString& text, std::shared_ptr<DrawerTextMeasures> measures,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    std::shared_ptr<DrawerTextMeasures> m_measures;
};

} // namespace nolvea

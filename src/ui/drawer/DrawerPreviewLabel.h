#pragma once

#include "ui/kit/widgets/ClampedLabel.h"

#include <memory>

namespace nolvea {

class DrawerTextMeasures;

// A row's preview: the clamped lines, wrapped and measured once for each width and kept in
// `heights`, which the drawer's rows share (without it, the label keeps its own). Its text is never
// limited to a narrower width than it is given.
class DrawerPreviewLabel : public ClampedLabel {
    Q_OBJECT

public:
    explicit DrawerPreviewLabel(int maxLines, std::shared_ptr<DrawerTextMeasures> heights = {},
                                QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    QString fitted(int width) const override;

private:
    std::shared_ptr<DrawerTextMeasures> m_heights;
};

} // namespace nolvea

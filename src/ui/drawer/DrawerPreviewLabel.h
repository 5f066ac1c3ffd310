#pragma once

#include "ui/kit/widgets/ClampedLabel.h"

#include <QFont>
#include <QHash>
#include <QMargins>

namespace nolvea {

// A row's preview: the clamped lines, each height wrapped once for its width. A row coming into
// the list is measured by its layouts and the list several times over, at one or two widths,
// and every measure wrapped the whole text twice.
class DrawerPreviewLabel : public ClampedLabel {
    Q_OBJECT

public:
    explicit DrawerPreviewLabel(int maxLines, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    // Forgets the heights once the text, font or margins they were measured in changed.
    void checkKey() const;

    mutable QHash<int, int> m_heights; // by the width asked for
    mutable QSize m_hint;
    mutable QString m_text;
    mutable QFont m_font;
    mutable QMargins m_margins;
};

} // namespace nolvea

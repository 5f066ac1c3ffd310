#pragma once

#include <QFont>
#include <QHash>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QVarLengthArray>

#include <optional>
#include <utility>

namespace nolvea {

// The measures of the drawer's previews by their text, kept by the drawer while its rows come
// and go: a row is made again each time the drawer opens or scrolls back to it, and wrapping its
// text for each width its layouts ask about was most of what making it cost. A measure is only
// given back for the font and margins it was taken in.
class DrawerPreviewHeights {
public:
    std::optional<int> height(const QString& text, const QFont& font, const QMargins& margins,
                              int width) const;
    void keepHeight(const QString& text, const QFont& font, const QMargins& margins, int width,
                    int height);
    std::optional<QSize> hint(const QString& text, const QFont& font,
                              const QMargins& margins) const;
    void keepHint(const QString& text, const QFont& font, const QMargins& margins, QSize hint);

private:
    struct Measures {
        QFont font;
        QMargins margins;
        QSize hint;
        QVarLengthArray<std::pair<int, int>, 4> heights; // width, height
    };

    const Measures* find(const QString& text, const QFont& font, const QMargins& margins) const;
    Measures& take(const QString& text, const QFont& font, const QMargins& margins);

    QHash<QString, Measures> m_byText;
};

} // namespace nolvea

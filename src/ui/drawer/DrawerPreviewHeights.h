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
// given back for the setting it was taken in.
class DrawerPreviewHeights {
public:
    // What a preview's measures follow besides its text and width.
    struct Setting {
        QFont font;
        QMargins margins;
        int maxLines = 0;
        bool operator==(const Setting&) const = default;
    };

    std::optional<int> height(const QString& text, const Setting& setting, int width) const;
    void keepHeight(const QString& text, const Setting& setting, int width, int height);
    std::optional<QSize> hint(const QString& text, const Setting& setting) const;
    void keepHint(const QString& text, const Setting& setting, QSize hint);

private:
    struct Measures {
        Setting setting;
        QSize hint;
        QVarLengthArray<std::pair<int, int>, 4> heights; // width, height
    };

    const Measures* find(const QString& text, const Setting& setting) const;
    Measures& take(const QString& text, const Setting& setting);

    QHash<QString, Measures> m_byText;
};

} // namespace nolvea

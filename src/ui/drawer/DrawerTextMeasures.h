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

// The measures of the texts of the drawer's rows (the preview's lines and heights, the meta line's
// size hints) by their text, kept by the drawer while its rows come and go: a row is made again
// each time the drawer opens or scrolls back to it, and laying out its texts for each width its
// layouts ask about was most of what making it cost. A measure is only given back for the
// setting it was taken in.
class DrawerTextMeasures {
public:
    // What a text's measures follow besides the text and width; `maxLines` 0 for one line
    // that never wraps.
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
    std::optional<QSize> minimum(const QString& text, const Setting& setting) const;
    void keepMinimum(const QString& text, const Setting& setting, QSize minimum);
    // The lines the preview shows at `width`, wrapped and cut.
    std::optional<QString> lines(const QString& text, const Setting& setting, int width) const;
    void keepLines(const QString& text, const Setting& setting, int width, const QString& lines);

private:
    struct Measures {
        Setting setting;
        QSize hint;
        QSize minimum;
        QVarLengthArray<std::pair<int, int>, 4> heights;   // width, height
        QVarLengthArray<std::pair<int, QString>, 2> lines; // width, lines
    };

    const Measures* find(const QString& text, const Setting& setting) const;
    Measures& take(const QString& text, const Setting& setting);

    QHash<QString, Measures> m_byText;
};

} // namespace nolvea

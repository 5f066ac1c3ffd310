#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QUrl;
class QWidget;

namespace nolvea {

// The fonts of the settings screens and the label that shows text as it stands: text from
// outside (error messages, file and server names) is never read as markup.
class SettingsText {
public:
    enum class Style { cardTitle, cardFooter, rowTitle, rowDetail };

    // The brand face at a fixed size, else the system font at the same size and weight.
    static QFont font(Style style);
    static QColor color(Style style);
    // A plain-text font of `pixels` and `weight`, optionally monospaced: the brand face where it
    // is installed, else the desktop's.
    static QFont systemFont(double pixels, QFont::Weight weight = QFont::Normal,
                            bool monospaced = false);
    // The font of a window's pickers, fields and plain labels.
    static QFont windowFont();

    // A wrapping plain-text label.
    static QLabel* label(const QString& text, const QFont& font, const QColor& color,
                         QWidget* parent = nullptr);
    static QLabel* label(const QString& text, Style style, QWidget* parent = nullptr);

    // A link in the accent, without underline, that opens `url` in the browser.
    static QLabel* link(const QString& text, const QUrl& url, double pixels,
                        QWidget* parent = nullptr);
    // Points an existing link at another page.
    static void setLink(QLabel* label, const QString& text, const QUrl& url);

    // A thin horizontal rule between the rows of a card.
    static QWidget* divider(QWidget* parent = nullptr);

    SettingsText() = delete;
};

} // namespace nolvea

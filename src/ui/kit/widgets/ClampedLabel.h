#pragma once

#include <QLabel>

namespace nolvea {

// A plain-text label that wraps within its width and, past its last allowed line, cuts the
// text with an ellipsis after a whole word where it can; a screen reader still hears the
// whole text, up to what many more lines would hold. Its height follows its width.
class ClampedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);

    // Only what the lines could ever hold is kept, however long the text.
    void setFullText(const QString& text);
    QString fullText() const { return m_full; }
    int maxLines() const { return m_maxLines; }
    // Lines wider than this are wrapped even when the label is given more room.
    void setMaxTextWidth(int width);

    // `text` wrapped at `width` in `font`, cut to `maxLines` lines with an ellipsis.
    static QString clamped(const QString& text, const QFont& font, int width, int maxLines);
    // How many lines `text` takes wrapped at `width`.
    static int lineCount(const QString& text, const QFont& font, int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The lines shown at `width`: the full text wrapped there and cut.
    virtual QString fitted(int width) const;

private:
    void refit();

    QString m_full;
    int m_maxLines;
    int m_maxTextWidth = QWIDGETSIZE_MAX;
    // What the lines shown were fitted to: a resize that keeps both keeps them.
    int m_fitWidth = -1;
    QFont m_fitFont;
};

} // namespace nolvea

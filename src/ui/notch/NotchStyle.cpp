/*
 * Helpers that give the island's labels and fields their look: white text at a given opacity,
 * brand font sizes and no frame. They also provide a symbol drawing that falls back to a generic
 * symbol when the named one cannot be drawn.
 */
#include "ui/notch/NotchStyle.h"

#include "ui/kit/paint/Symbols.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"

#include <QLabel>
#include <QLineEdit>

namespace nolvea::NotchStyle {

QLabel* label(const QString& text, double pixels, QFont::Weight weight, double opacity) {
    auto* l = new QLabel(text);
    style(l, pixels, weight, opacity);
    return l;
}

void style(QLabel* l, double pixels, QFont::Weight weight, double opacity) {
    // Plain text keeps any markup in state text from being rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    BrandFont::setPixels(f, pixels);
    f.setWeight(weight);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Brand::withOpacity(Qt::white, opacity));
    l->setPalette(pal);
}

void styleField(QLineEdit* field, double pixels) {
    QFont f = field->font();
    BrandFont::setPixels(f, pixels);
    field->setFont(f);
    field->setFrame(false);
    QPalette pal = field->palette();
    // The palette and the style sheet below both clear the background, so the field shows the
    // island through it.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, Brand::withOpacity(Qt::white, 0.4));
    field->setPalette(pal);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

QPixmap symbol(const QString& name, int side, const QColor& color) {
    QPixmap drawn = Symbols::pixmap(name, side, color);
    // A name that yields no pixmap is drawn as sparkles, so the spot is never left empty.
    return drawn.isNull() ? Symbols::pixmap(QStringLiteral("sparkles"), side, color) : drawn;
}

} // namespace nolvea::NotchStyle

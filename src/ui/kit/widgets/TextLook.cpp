/*
 * Builds fonts and labels from a TextLook's size, weight and ink. `apply` starts from the label's
 * own font and palette, so only those three settings change.
 */
#include "ui/kit/widgets/TextLook.h"

#include "ui/kit/tokens/BrandFont.h"

#include <QLabel>

namespace nolvea {

QFont TextLook::font() const {
    QFont f;
    BrandFont::setPixels(f, pixels);
    f.setWeight(weight);
    return f;
}

void TextLook::apply(QLabel* label) const {
    // Plain text, so a string holding angle brackets shows them as written instead of being read
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    BrandFont::setPixels(f, pixels);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
}

QLabel* TextLook::label(const QString& text, QWidget* parent) const {
    auto* l = new QLabel(parent);
    apply(l);
    l->setText(text);
    return l;
}

} // namespace nolvea

#include "ui/kit/widgets/TextLook.h"

#include "ui/kit/tokens/BrandFont.h"

#include <QLabel>

namespace nolvea {

void TextLook::apply(QLabel* label) const {
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    BrandFont::setPixels(f, pixels);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    label->setPalette(pal);
}

} // namespace nolvea

/*
 * Static rules of the answer card: whether a text scrolls, the reply hint naming the hotkey, and
 * the copy button's title and symbol for each state.
 */
#include "ui/shared/AnswerCardModel.h"

#include "support/Graphemes.h"
#include "ui/shared/HotkeyNames.h"

namespace nolvea {

bool AnswerCardModel::scrolls(const QString& text) {
    // Counts graphemes, so 419 of them stay inline and 420 scroll.
    return Graphemes::count(text) >= kScrollFrom;
}

QString AnswerCardModel::hint(HotkeyChoice hotkey) {
    return QStringLiteral("segure ") + HotkeyNames::word(hotkey) +
           QStringLiteral(" para responder · esc fecha");
}

QString AnswerCardModel::copyTitle(bool copied) {
    return copied ? QStringLiteral("Copiado") : QStringLiteral("Copiar");
}

QString AnswerCardModel::copySymbol(bool copied) {
    return copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

} // namespace nolvea

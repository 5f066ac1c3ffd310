/*
 * Free functions holding the answer card's rules: the scroll choice, the reply hint naming the
 * hotkey word, and the copy button's title and symbol.
 */
#include "ui/shared/AnswerCardRules.h"

#include "input/HotkeyKeys.h"
#include "support/Graphemes.h"

namespace nolvea {

bool AnswerCardRules::scrolls(const QString& text) {
    // Counts graphemes, not code units: 419 stay inline and 420 scroll.
    return Graphemes::count(text) >= kScrollFrom;
}

QString AnswerCardRules::hint(HotkeyChoice hotkey) {
    return QStringLiteral("segure ") + HotkeyKeys::word(hotkey) +
           QStringLiteral(" para responder · esc fecha");
}

QString AnswerCardRules::copyTitle(bool copied) {
    return copied ? QStringLiteral("Copiado") : QStringLiteral("Copiar");
}

QString AnswerCardRules::copySymbol(bool copied) {
    return copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

} // namespace nolvea

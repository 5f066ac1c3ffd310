/*
 * Holds the hotkey test's state, namely whether the chosen key is held and whether one full press
 * and release of it was seen. It turns each key event into a Reaction for the page and gives the
 * texts the page shows. handle changes both flags; chose clears only the success flag, whenever
 * another key is picked.
 */
#include "ui/onboarding/HotkeyTest.h"

#include "input/HotkeyKeys.h"
#include "ui/shared/HotkeyRouteTexts.h"

namespace nolvea {

HotkeyTest::Reaction HotkeyTest::handle(KeyEvent::Key key, bool down, HotkeyChoice chosen) {
    Reaction r;
    const auto choice = HotkeyKeys::choiceOf(key);
    if (!choice) return r;
    // Pressing a different supported key selects it and resets the test. The code then goes on as
    // if that key were the chosen one, so the same press also starts the test.
    if (down && *choice != chosen) {
        r.select = *choice;
        chose();
        chosen = *choice;
        r.changed = true;
    }
    // A key that is not the chosen one goes no further; keys that match no choice already returned
    // above.
    if (*choice != chosen) return r;
    if (down) {
        r.changed = r.changed || !m_pressed;
        m_pressed = true;
        r.cue = Sounds::Cue::start;
    } else if (m_pressed) {
        m_pressed = false;
        // The success cue plays only on the first full press and release since the last choice;
        // later ones only report the change.
        if (!m_worked) r.cue = Sounds::Cue::success;
        m_worked = true;
        r.changed = true;
    }
    return r;
}

void HotkeyTest::chose() {
    m_worked = false;
}

QString HotkeyTest::title(HotkeyChoice chosen, bool keyReaches) const {
    if (m_pressed) return QStringLiteral("Isso! Agora é só falar.");
    if (m_worked) return QStringLiteral("Tecla funcionando");
    if (!keyReaches) return QStringLiteral("Teste: ") + HotkeyRouteTexts::bindFirst();
    return QStringLiteral("Teste: segure ") + HotkeyKeys::full(chosen);
}

QString HotkeyTest::detail(bool keyReaches) const {
    if (m_pressed) return QStringLiteral("Ao soltar, o texto aparece onde está o cursor.");
    if (m_worked) return QStringLiteral("Toque duas vezes para o modo mãos livres. Esc cancela.");
    if (!keyReaches)
        return QStringLiteral("Nenhuma tecla chega à Nolvea ainda: veja acima como associá-la.");
    return QStringLiteral("O símbolo acende enquanto a tecla estiver pressionada.");
}

} // namespace nolvea

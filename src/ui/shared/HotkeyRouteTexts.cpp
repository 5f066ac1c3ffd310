/*
 * Words the hotkey texts of the screens from a HotkeyBinding. The binding's route decides which
 * text applies, and on the desktop-command route its portal trouble adds a reason before the
 * binding steps. keyReaches tells callers whether to ask the person to hold the key or to show
 * bindFirst instead. keepingCommandsWhole turns a multi-line text, such as the one from howToBind,
 * into HTML paragraphs that a label shows without splitting a command.
 */
#include "ui/shared/HotkeyRouteTexts.h"

namespace nolvea::HotkeyRouteTexts {

namespace {

// Only the key listener hears the key on the display; both desktop routes get the Wayland wording.
bool heardOnDisplay(const HotkeyBinding& b) {
    return b.route == HotkeyBinding::Route::keyListener;
}

} // namespace

bool keyReaches(const HotkeyBinding& b) {
    // Only the desktop-command route can fail to reach the program. On it the key reaches when it
    // was heard anyway or when the portal reported no trouble. The listener and portal routes
    // always count as reaching.
    return b.route != HotkeyBinding::Route::desktopCommand || b.heard ||
           b.trouble == HotkeyBinding::PortalTrouble::none;
}

QString bindFirst() {
    return QStringLiteral("associe a tecla nos atalhos do ambiente");
}

QString howToBind(const HotkeyBinding& b) {
    switch (b.route) {
    case HotkeyBinding::Route::keyListener:
        return {};
    case HotkeyBinding::Route::shortcutsPortal:
        // An empty trigger means the desktop has not said which key it bound, so the text sends
        // the person to its dialog instead of naming a key.
        if (b.desktopTrigger.isEmpty())
            return QStringLiteral("Sessão Wayland: o ambiente guarda a tecla. Confirme o atalho "
                                  "“Segurar para falar” no diálogo que ele abriu.");
        // %1 is filled with the desktop's own description of the trigger, exactly as it gives it.
        return QStringLiteral("Sessão Wayland: o ambiente guarda a tecla. “Segurar para falar” "
                              "está em %1; para trocá-la, use os atalhos de teclado do ambiente.")
            .arg(b.desktopTrigger);
    case HotkeyBinding::Route::desktopCommand:
        // The break leads to the shared desktop-command text after the switch, which also serves
        // any route outside the three cases.
        break;
    }
    // why stays empty when there is no trouble, leaving only the binding steps. Each reason ends
    // in a space so it runs into the next sentence.
    QString why;
    if (b.trouble == HotkeyBinding::PortalTrouble::refused)
        why = QStringLiteral("Os atalhos foram recusados no diálogo do ambiente. ");
    else if (b.trouble == HotkeyBinding::PortalTrouble::failed)
        why = QStringLiteral("O portal de atalhos do ambiente não respondeu. ");
    else if (b.trouble == HotkeyBinding::PortalTrouble::unbound)
        why = QStringLiteral("O portal de atalhos do ambiente não associou nenhuma tecla: associe "
                             "o comando em Configurações do Sistema › Atalhos. ");
    // Each command sits on its own line, so that keepingCommandsWhole can keep every one of them
    // unbroken.
    return why + QStringLiteral("Sessão Wayland: associe a tecla nos atalhos de teclado do "
                                "ambiente.\n"
                                "Ao apertar: nolvea --hotkey press\n"
                                "Ao soltar: nolvea --hotkey release\n"
                                "Onde o atalho só roda um comando, este liga e desliga o modo "
                                "mãos livres:\n"
                                "nolvea --hotkey toggle\n"
                                "Para o agente, acrescente --agent.");
}

QString inputMonitoringDetail(const HotkeyBinding& b) {
    // On the display the detail explains what the key is for; on the desktop routes it explains
    // how the key arrives.
    if (heardOnDisplay(b))
        return QStringLiteral("Para perceber quando você segura a tecla de ativação.");
    return QStringLiteral("Sessão Wayland: a tecla chega pelo ambiente, depois de associada nos "
                          "atalhos de teclado dele ou aceita no diálogo do portal.");
}

QString inputMonitoringSource(const HotkeyBinding& b) {
    if (heardOnDisplay(b))
        return QStringLiteral("o teclado já vale nesta sessão: a Nolvea ouve a tecla direto");
    return QStringLiteral("o teclado vale quando a tecla estiver associada nos atalhos de "
                          "teclado do ambiente");
}

QString keepingCommandsWhole(const QString& text) {
    // The text layout breaks lines after hyphens too: a line holding a command or an option is
    // a block whose lines never break. Its hyphens stay the plain ones, so a copy runs as typed.
    QString html;
    // split keeps empty parts, so a blank line becomes an empty paragraph.
    for (const QString& line : text.split(u'\n')) {
        // Any line containing "--" counts as a command, even in prose. Such lines get
        // white-space:pre and never wrap.
        const bool command = line.contains(QStringLiteral("--"));
        html += command ? QStringLiteral("<p style=\"margin:0; white-space:pre\">")
                        : QStringLiteral("<p style=\"margin:0\">");
        // Escaping keeps "<", ">" and "&" literal instead of markup. Zero margins keep the
        // paragraphs as close together as plain lines.
        html += line.toHtmlEscaped() + QStringLiteral("</p>");
    }
    return html;
}

} // namespace nolvea::HotkeyRouteTexts

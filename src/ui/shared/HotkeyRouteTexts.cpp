#include "ui/shared/HotkeyRouteTexts.h"

#include <QRegularExpression>

namespace nolvea::HotkeyRouteTexts {

namespace {

bool heardOnDisplay(const HotkeyBinding& b) {
    return b.route == HotkeyBinding::Route::keyListener;
}

} // namespace

QString howToBind(const HotkeyBinding& b) {
    switch (b.route) {
    case HotkeyBinding::Route::keyListener:
        return {};
    case HotkeyBinding::Route::shortcutsPortal:
        if (b.desktopTrigger.isEmpty())
            return QStringLiteral("Sessão Wayland: o ambiente guarda a tecla. Confirme o atalho "
                                  "“Segurar para falar” no diálogo que ele abriu.");
        return QStringLiteral("Sessão Wayland: o ambiente guarda a tecla. “Segurar para falar” "
                              "está em %1; para trocá-la, use os atalhos de teclado do ambiente.")
            .arg(b.desktopTrigger);
    case HotkeyBinding::Route::desktopCommand:
        break;
    }
    QString why;
    if (b.trouble == HotkeyBinding::PortalTrouble::refused)
        why = QStringLiteral("Os atalhos foram recusados no diálogo do ambiente. ");
    else if (b.trouble == HotkeyBinding::PortalTrouble::failed)
        why = QStringLiteral("O portal de atalhos do ambiente não respondeu. ");
    else if (b.trouble == HotkeyBinding::PortalTrouble::unbound)
        why = QStringLiteral("O portal de atalhos do ambiente não associou nenhuma tecla: associe "
                             "o comando em Configurações do Sistema › Atalhos. ");
    return why + QStringLiteral("Sessão Wayland: associe a tecla nos atalhos de teclado do "
                                "ambiente. Ao apertar: nolvea --hotkey press; ao soltar: nolvea "
                                "--hotkey release (com --agent, para o agente). Onde o atalho só "
                                "roda um comando: nolvea --hotkey toggle, que liga e desliga o "
                                "modo mãos livres.");
}

QString inputMonitoringDetail(const HotkeyBinding& b) {
    if (heardOnDisplay(b))
        return QStringLiteral("Para perceber quando você segura a tecla de ativação.");
    return QStringLiteral("Sessão Wayland: a tecla chega pelo ambiente, depois de associada nos "
                          "atalhos de teclado dele ou aceita no diálogo do portal.");
}

QString inputMonitoringSource(const HotkeyBinding& b) {
    if (heardOnDisplay(b)) return QStringLiteral("o Monitoramento de Entrada vem do X11");
    return QStringLiteral("o Monitoramento de Entrada vem dos atalhos do ambiente Wayland");
}

QString keepingCommandsWhole(const QString& text) {
    // The text layout breaks lines after hyphens too, so each character of a command that
    // offers a break gives way to one that looks the same and offers none.
    static const QRegularExpression command(QStringLiteral("nolvea --hotkey \\w+"));
    QString html;
    qsizetype from = 0;
    for (auto it = command.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += text.mid(from, m.capturedStart() - from).toHtmlEscaped();
        html += m.captured()
                    .toHtmlEscaped()
                    .replace(u' ', QStringLiteral("&nbsp;"))
                    .replace(u'-', QStringLiteral("&#8209;"));
        from = m.capturedEnd();
    }
    return html + text.mid(from).toHtmlEscaped();
}

} // namespace nolvea::HotkeyRouteTexts

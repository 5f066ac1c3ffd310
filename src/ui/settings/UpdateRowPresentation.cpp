/*
 * Chooses, for each updater phase, the status text, symbol, colour, spinner and button of the
 * update row. The colour starts muted, and any other field not set in a case keeps its default, so
 * the checking, downloading and installing phases have no button.
 */
#include "ui/settings/UpdateRowPresentation.h"

#include "ui/kit/tokens/Brand.h"

namespace nolvea {

UpdateRowPresentation UpdateRowPresentation::of(const UpdatePhase& phase, bool canCheck,
                                                bool updatesOff) {
    using Kind = UpdatePhase::Kind;
    UpdateRowPresentation l;
    l.color = Brand::suave();
    switch (phase.kind) {
    case Kind::idle:
        // With a manifest address but updates switched off, the row shows only that status and no
        // button; without a manifest address the check button is still offered, but disabled,
        // since enabled follows canCheck.
        if (canCheck && updatesOff) {
            l.status = QStringLiteral("Atualizações desligadas nesta versão");
            break;
        }
        l.button = QStringLiteral("Procurar atualizações");
        l.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        l.enabled = canCheck;
        l.action = Action::check;
        break;
    case Kind::checking:
        l.progress = true;
        l.status = QStringLiteral("Procurando…");
        break;
    case Kind::upToDate:
        l.status = QStringLiteral("Você está na versão mais nova");
        l.symbol = QStringLiteral("checkmark.circle.fill");
        l.color = Brand::verde();
        l.button = QStringLiteral("Procurar de novo");
        l.action = Action::check;
        break;
    case Kind::available:
        l.status = QStringLiteral("Versão ") +
                   (phase.release ? phase.release->version : QString()) +
                   QStringLiteral(" disponível");
        l.symbol = QStringLiteral("sparkles");
        l.color = Brand::roxoTexto();
        l.button = QStringLiteral("Atualizar agora");
        l.primary = true;
        l.action = Action::install;
        break;
    case Kind::downloading:
        l.progress = true;
        l.status = QStringLiteral("Baixando a atualização…");
        break;
    case Kind::installing:
        l.progress = true;
        l.status = QStringLiteral("Instalando…");
        break;
    case Kind::failed:
        l.status = phase.message;
        l.color = Brand::erro();
        // Failure is the only case given more than one line, because its message comes from the
        // updater and can be long.
        l.maxLines = 2;
        l.button = QStringLiteral("Tentar de novo");
        l.action = Action::check;
        break;
    }
    return l;
}

} // namespace nolvea

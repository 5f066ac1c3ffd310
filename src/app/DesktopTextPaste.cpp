#include "app/DesktopTextPaste.h"

#include "core/AppState.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "system/TextInserter.h"

#include <QPointer>

namespace nolvea {

QString DesktopTextPaste::permissionWaitText() {
    // GNOME keeps "Compartilhar" greyed out until the box is ticked, and says nothing of it.
    return QStringLiteral("Aguardando permissão: marque “Permitir interação remota” e "
                          "“Compartilhar”");
}

DesktopTextPaste::DesktopTextPaste(AppState& state)
    : m_state(state) {}

QCoro::Task<> DesktopTextPaste::paste(QString text) {
    if (auto poster = Platform::find<KeyPoster>())
        poster->watchPermission(
            [state = QPointer<AppState>(&m_state), before = QString()](bool asking) mutable {
                if (!state) return;
                if (asking) {
                    before = state->statusText();
                    state->setStatusText(permissionWaitText());
                } else if (state->statusText() == permissionWaitText()) {
                    state->setStatusText(before);
                }
                // The island opens to show the line for as long as the dialog waits.
                state->setAwaitingPermission(asking);
            });
    return TextInserter::insert(std::move(text));
}

} // namespace nolvea

#include "app/DesktopTextPaste.h"

#include "core/AppState.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "system/TextInserter.h"
#include "system/TextInserterError.h"

#include <QPointer>

#include <utility>

namespace nolvea {

namespace {

// The desktop said no to the keys, and will again at every paste until something changes there.
bool refusedByDesktop(const TextInserterError& error) {
    if (error.kind() != TextInserterError::Kind::notPasted) return false;
    const DesktopError::Kind cause = error.cause().kind();
    return cause == DesktopError::Kind::pasteRefused || cause == DesktopError::Kind::portalDeclined;
}

} // namespace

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
    try {
        co_await TextInserter::insert(std::move(text));
    } catch (const TextInserterError& error) {
        // Why, once a run; after that the plain line, as the reason has not changed.
        if (!refusedByDesktop(error) || std::exchange(m_refusalTold, true)) throw;
        throw error.tellingCause();
    }
}

} // namespace nolvea

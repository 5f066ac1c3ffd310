#pragma once

#include "speech/TextPaste.h"

namespace nolvea {

class AppState;

// Pastes into the front application through the desktop's clipboard and keys. While the
// desktop asks the person whether Nolvea may press keys, the state's status line says what to
// allow in its dialog. Where the desktop refuses the keys, the first failed paste of the run
// says why.
class DesktopTextPaste final : public TextPaste {
public:
    // The status line while the desktop's permission dialog waits.
    static QString permissionWaitText();

    // `state` outlives this.
    explicit DesktopTextPaste(AppState& state);

    QCoro::Task<> paste(QString text) override;

private:
    AppState& m_state;
    bool m_refusalTold = false;
};

} // namespace nolvea

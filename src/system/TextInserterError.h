#pragma once

#include "platform/DesktopError.h"
#include "support/Error.h"

namespace nolvea {

// Why a text did not go into the front application, and whether it waits on the clipboard
// for the person to paste it by hand.
class TextInserterError final : public Error {
public:
    enum class Kind {
        noClipboard, // nothing was written anywhere
        notPasted,   // the text is on the clipboard; the paste keystroke could not be posted
        notTaken,    // the text is on the clipboard; the keystroke went out, nobody took the text
    };

    TextInserterError(Kind kind, DesktopError cause)
        : m_kind(kind)
        , m_cause(cause) {}

    Kind kind() const { return m_kind; }
    const DesktopError& cause() const { return m_cause; }
    bool textOnClipboard() const { return m_kind != Kind::noClipboard; }

    QString message() const override {
        if (m_kind == Kind::notTaken) return QStringLiteral("Texto copiado — cole com Ctrl+V");
        if (m_kind == Kind::notPasted)
            return QStringLiteral(
                "Não consegui colar: o texto está na área de transferência; cole com Ctrl+V");
        return QStringLiteral("Não consegui colar: a área de transferência não está disponível.");
    }

private:
    Kind m_kind;
    DesktopError m_cause;
};

} // namespace nolvea

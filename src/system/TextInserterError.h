#pragma once

#include "platform/DesktopError.h"
#include "platform/PasteChord.h"
#include "support/Error.h"

#include <optional>

namespace nolvea {

// Why a text did not go into the front application, or could not be seen to, and whether it
// waits on the clipboard for the person to paste it by hand with the key that pastes there.
class TextInserterError final : public Error {
public:
    enum class Kind {
        noClipboard, // nothing was written anywhere
        notPasted,   // the text is on the clipboard; the paste keystroke could not be posted
        notTaken,    // the text is on the clipboard; the keystroke went out, nobody took the text
        unconfirmed, // the text is on the clipboard; the keystroke went out, and this clipboard
                     // cannot tell whether anybody took it
    };

    // `chord`: the key that pastes in the application in front; nothing when that application
    // is unknown.
    TextInserterError(Kind kind, DesktopError cause, std::optional<PasteChord> chord = {})
        : m_kind(kind)
        , m_cause(cause)
        , m_chord(chord) {}

    Kind kind() const { return m_kind; }
    const DesktopError& cause() const { return m_cause; }
    // The key that pastes in the application in front, when it is known.
    std::optional<PasteChord> chord() const { return m_chord; }
    bool textOnClipboard() const { return m_kind != Kind::noClipboard; }
    // Whether the paste failed, rather than was left to the person: the keystroke went out and
    // the text waits on the clipboard in case it did not land.
    bool isFailure() const { return m_kind == Kind::noClipboard || m_kind == Kind::notPasted; }

    // The same, its message opening with why the keystroke could not be posted.
    TextInserterError tellingCause() const {
        TextInserterError told = *this;
        told.m_tellsCause = true;
        return told;
    }

    QString message() const override {
        // Not knowing the application, or where one that is no known terminal took nothing, the
        // person may be in a terminal.
        const bool maybeTerminal =
            !m_chord || (m_kind == Kind::notTaken && *m_chord == PasteChord::controlV);
        const QString key =
            !maybeTerminal
                ? PasteChords::name(*m_chord)
                : PasteChords::name(PasteChord::controlV) + QStringLiteral(" (num terminal, ") +
                      PasteChords::name(PasteChord::controlShiftV) + QLatin1Char(')');
        switch (m_kind) {
        case Kind::notTaken:
            return QStringLiteral("Texto copiado — cole com ") + key;
        case Kind::unconfirmed:
            return QStringLiteral("Texto copiado — se não entrou, cole com ") + key;
        case Kind::notPasted:
            if (m_tellsCause)
                return m_cause.message() +
                       QStringLiteral(" O texto está na área de transferência; cole com ") + key;
            return QStringLiteral(
                       "Não consegui colar: o texto está na área de transferência; cole com ") +
                   key;
        case Kind::noClipboard:
            break;
        }
        return QStringLiteral("Não consegui colar: a área de transferência não está disponível.");
    }

private:
    Kind m_kind;
    DesktopError m_cause;
    std::optional<PasteChord> m_chord;
    bool m_tellsCause = false;
};

} // namespace nolvea

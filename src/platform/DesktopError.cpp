/*
 * Gives each DesktopError kind the Portuguese sentence shown to the person. Missing X11 or its
 * extensions, an unusable keyboard, clipboard, screen or image, an unreachable Wayland compositor,
 * and portal or paste-delivery failures each get one fixed text. The switch lists every kind with
 * no default case, so compilers that warn on unhandled enumerators point out a new kind left
 * without words.
 */
#include "platform/DesktopError.h"

namespace nolvea {

QString DesktopError::message() const {
    switch (m_kind) {
    case Kind::noX11:
        return QStringLiteral("Esta sessão não tem X11: o atalho global, a colagem automática e a "
                              "leitura da tela precisam de uma sessão X11.");
    case Kind::unreachable:
        return QStringLiteral("Não consegui me conectar ao servidor X11.");
    case Kind::noXInput2:
        return QStringLiteral("O servidor X11 não oferece o XInput2, necessário para o atalho "
                              "global.");
    case Kind::noXTest:
        return QStringLiteral("O servidor X11 não oferece o XTest, necessário para colar o "
                              "texto.");
    case Kind::keyUnavailable:
        return QStringLiteral("O teclado atual não tem as teclas para colar (Ctrl+V).");
    case Kind::noClipboard:
        return QStringLiteral("A área de transferência não está disponível.");
    case Kind::noScreen:
        return QStringLiteral("Nenhuma tela encontrada.");
    case Kind::imageFailed:
        return QStringLiteral("Não consegui gerar a imagem.");
    case Kind::noCompositor:
        return QStringLiteral("Não consegui me conectar ao compositor Wayland.");
    case Kind::noPasteRoute:
        return QStringLiteral("Este ambiente não deixa programas enviarem o atalho de colar.");
    case Kind::pasteRefused:
        return QStringLiteral("O envio do atalho de colar não foi permitido.");
    case Kind::portalFailed:
        return QStringLiteral("O portal da área de trabalho não respondeu.");
    case Kind::portalDeclined:
        return QStringLiteral("O portal de controle remoto da área de trabalho recusou a sessão "
                              "de teclado.");
    case Kind::pasteNotTaken:
        return QStringLiteral("Nenhum programa pegou o texto colado.");
    }
    // Reached only by a value that matches no case, such as one cast from an integer outside the
    // enum. It gives an empty string.
    return {};
}

} // namespace nolvea

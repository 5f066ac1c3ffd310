/*
 * Reads the developer flags from a full command line, with the program path at index 0.
 * selectsDeveloperMode only checks argument prefixes, while scan needs exact flag matches and
 * picks the first that applies in a fixed order. So an argument like "--selftest-bogus" selects
 * developer mode, yet scan returns nothing and the caller reports that no mode applied. followUps
 * collects the "--then" requests separately from the mode, and asksForHelp is checked before any
 * of them.
 */
#include "app/DevFlags.h"

namespace nolvea {

namespace {

// The argument after the first occurrence of `flag`; nothing when absent or last.
std::optional<QString> valueOf(const QStringList& args, const QString& flag) {
    // indexOf finds only the first occurrence, so repeats are ignored:
    // {"nolvea","--render-icon","a","--render-icon","b"} yields "a".
    const qsizetype at = args.indexOf(flag);
    // A flag in the last place has no value. The value is taken as is, even when it is another
    // flag: "--selftest-tts --selection" speaks "--selection".
    if (at < 0 || at + 1 >= args.size()) return std::nullopt;
    return args[at + 1];
}

} // namespace

// The loop also checks the program path at index 0, since it starts at the beginning.
bool DevFlags::selectsDeveloperMode(const QStringList& args) {
    for (const QString& arg : args)
        if (arg.startsWith(u"--selftest") || arg.startsWith(u"--render-")) return true;
    return false;
}

std::optional<DevCommand> DevFlags::scan(const QStringList& args) {
    using Kind = DevCommand::Kind;
    // The order of these checks is the priority. With both "--selftest-dictation f" and
    // "--selftest-agent r" present, dictation runs.
    if (auto file = valueOf(args, QStringLiteral("--selftest-dictation")))
        return DevCommand{Kind::dictation, *file};
    if (auto request = valueOf(args, QStringLiteral("--selftest-agent"))) {
        DevCommand agent{Kind::agent, *request};
        // The selection is an empty string when "--selection" is absent or comes last.
        agent.selection = valueOf(args, QStringLiteral("--selection")).value_or(QString());
        return agent;
    }
    // This needs both a request and a command after the flag. For
    // {p,"--selftest-mcp","req","srv","-x","--then","more"}, at is 1, the request is "req", the
    // command is "srv", and the server arguments are {"-x"}. Without a "--then", every later
    // argument, "--selection" included, goes to the server.
    if (const qsizetype at = args.indexOf(u"--selftest-mcp"); at >= 0 && at + 2 < args.size()) {
        DevCommand mcp{Kind::mcp, args[at + 1]};
        mcp.command = args[at + 2];
        // The server's own arguments end where the follow-up requests begin.
        for (qsizetype i = at + 3; i < args.size() && args[i] != u"--then"; ++i)
            mcp.serverArgs << args[i];
        return mcp;
    }
    if (auto text = valueOf(args, QStringLiteral("--selftest-tts")))
        return DevCommand{Kind::tts, *text};
    // These flags take no value and match whole arguments only.
    if (args.contains(u"--selftest-idle")) return DevCommand{Kind::idle};
    if (args.contains(u"--selftest-anthropic-format")) return DevCommand{Kind::anthropicFormat};
    if (auto folder = valueOf(args, QStringLiteral("--render-icon")))
        return DevCommand{Kind::renderIcon, *folder};
    if (auto folder = valueOf(args, QStringLiteral("--render-dmg-background")))
        return DevCommand{Kind::renderDMGBackground, *folder};
    // The third field is true when "--baixar" appears anywhere on the line.
    if (args.contains(u"--selftest-update"))
        return DevCommand{Kind::update, {}, args.contains(u"--baixar")};
    if (auto folder = valueOf(args, QStringLiteral("--render-previews")))
        return DevCommand{Kind::renderPreviews, *folder};
    return std::nullopt;
}

QStringList DevFlags::followUps(const QStringList& args) {
    QStringList requests;
    // A trailing "--then" is skipped by i + 1 < size. Values are not checked, so
    // {"--then","--then","x"} yields "--then" and "x".
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        if (args[i] == u"--then") requests << args[i + 1];
    return requests;
}

bool DevFlags::asksForHelp(const QStringList& args) {
    // The loop starts at 1 so the program path is never taken for a flag. "-h" counts even as
    // another flag's value, as in "--selftest-tts -h".
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i] == u"--help" || args[i] == u"-h") return true;
    return false;
}

QString DevFlags::usage() {
    const QStringList lines{
        QStringLiteral(
            "Uso: nolvea [--onboarding] | nolvea --hotkey AÇÃO | nolvea MODO [ARGUMENTOS]"),
        QStringLiteral("Sem modo, inicia a Nolvea na bandeja do sistema."),
        {},
        QStringLiteral("  --onboarding                       abre a configuração inicial"),
        QStringLiteral("  --hotkey press|release|toggle [--agent]  a tecla de falar, para um "
                       "atalho do ambiente"),
        QStringLiteral("  --help, -h                         mostra este resumo e sai"),
        {},
        QStringLiteral("Modos de desenvolvedor (o primeiro da lista que se aplica roda sozinho):"),
        QStringLiteral("  --selftest-dictation ARQUIVO       transcreve uma gravação e limpa o "
                       "texto com o modelo"),
        QStringLiteral("  --selftest-agent \"pedido\" [--selection \"texto\"] [--then \"outro\"]  "
                       "um turno do agente, sem executar ações"),
        QStringLiteral("  --selftest-mcp \"pedido\" COMANDO [ARGUMENTOS] [--then \"outro\"]  "
                       "o teste do agente com as ferramentas de um servidor MCP"),
        QStringLiteral("  --selftest-tts \"texto\"             mede o servidor de voz neural com "
                       "três vozes"),
        QStringLiteral("  --selftest-idle                    pedido, 100 s parado, lista de "
                       "modelos, outro pedido"),
        QStringLiteral("  --selftest-anthropic-format        o corpo de um pedido à Anthropic, "
                       "sem rede"),
        QStringLiteral("  --render-icon PASTA                grava o ícone em todos os tamanhos"),
        QStringLiteral("  --render-dmg-background PASTA      grava o fundo da janela de "
                       "instalação"),
        QStringLiteral("  --selftest-update [--baixar]       lê o manifesto de atualização; com "
                       "--baixar, baixa e verifica"),
        QStringLiteral("  --render-previews PASTA            grava as prévias de todas as telas"),
        {},
        QStringLiteral("Saída: 0 quando passou, 1 quando achou uma falha, 2 quando nenhum modo "
                       "se aplicou."),
    };
    // Empty entries become blank lines, and no newline follows the last line.
    return lines.join(u'\n');
}

} // namespace nolvea

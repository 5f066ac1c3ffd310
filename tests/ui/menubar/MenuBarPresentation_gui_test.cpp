// The tray window's column as a value: for a few states of the program, what each section
// says, which cards show, which switches are on and which footer buttons can be used.
#include "ui/menubar/MenuBarPresentation.h"

#include <gtest/gtest.h>

using namespace nolvea;
using Stage = AppState::Stage;

namespace {

// The column top to bottom, one line a section; absent cards leave no line.
QStringList outline(const MenuBarPresentation& p) {
    // Checks MenuBarPresentation::of for three sets of inputs: a first start, listening in agent
    // mode with a release on offer, and a finished dictation with every permission granted.
    // outline flattens each result into a list of strings and compares the lists, so a missing
    // section shows up as a shorter list. switchedOn turns switch titles into states in the order
    // the rules list the switches. entry makes history entries with a fixed app and transcript,
    // which leaves only kind and output to vary.
    QStringList out;
    out << p.statusLine;
    out << QStringLiteral("tecla %1%2 (%3)")
               .arg(p.keyCap, p.keyPressed ? QStringLiteral(" apertada") : QString(), p.keyCapName);
    // An update card shows as its title and notes joined by a middle dot.
    if (p.update) out << p.update->title + QStringLiteral(" · ") + p.update->notes;
    for (const auto& row : p.missingPermissions)
        out << QStringLiteral("falta ") + row.name;
    out << p.aiTitle + QStringLiteral(" · ") + p.modelLine;
    for (const auto& t : p.switches)
        out << t.title + (t.on ? QStringLiteral(": sim") : QStringLiteral(": não"));
    for (const auto& r : p.recent)
        out << QStringLiteral("recente ") + r.symbol + u' ' + r.output;
    QStringList footer;
    for (const auto& b : p.footer)
        footer << b.title + (b.enabled ? QString() : QStringLiteral(" (desligado)"));
    // The whole footer goes on one line, and each disabled button is marked after its title.
    out << footer.join(u", ");
    return out;
}

// The switches' states as the program reads them, the ones titled `on` on.
QList<bool> switchedOn(const QStringList& on) {
    QList<bool> states;
    // Walks the rows in the order switches() gives them, so each position matches the
    // presentation's. A title absent from on gives false.
    for (const MenuBarRules::SwitchRow& row : MenuBarRules::switches())
        states << on.contains(*row.title);
    return states;
}

HistoryEntry entry(HistoryEntry::Kind kind, const char* output) {
    return HistoryEntry::make(kind, QStringLiteral("App"), QStringLiteral("t"),
                              QString::fromUtf8(output));
}

} // namespace

TEST(MenuBarPresentation, TheColumnFollowsTheProgramsState) {
    // Each permission kind is one bit at its enum value, so all holds all three as granted.
    const int all = (1 << int(PermissionKind::microphone)) |
                    (1 << int(PermissionKind::accessibility)) |
                    (1 << int(PermissionKind::inputMonitoring));
    using Kind = HistoryEntry::Kind;

    MenuBarInputs fresh; // a first start: nothing granted, chosen or said yet
    // Every other field keeps its default, and the expected outline shows what that gives: the
    // ready line, all three permissions missing, no model, every switch off and only Sair enabled.
    fresh.hotkey = HotkeyChoice::fn;

    MenuBarInputs working;
    working.stage = Stage::listening;
    working.mode = VoiceMode::agent;
    working.hotkey = HotkeyChoice::rightCommand;
    UpdateRelease release;
    release.version = QStringLiteral("2.0");
    release.notes = QStringLiteral("Atalho novo");
    working.update = UpdatePhase::available(release);
    // Everything except accessibility is granted, which gives a single missing row.
    working.grantedMask = all & ~(1 << int(PermissionKind::accessibility));
    working.connection = AIConnection::online;
    working.aiTitle = QStringLiteral("Servidor local");
    working.model = QStringLiteral("qwen3:8b");
    working.switches = switchedOn({"Modo agente (+ Ctrl)", "Sons"});
    // Entries are listed newest first, and the outline shows only the first three.
    working.entries = {entry(Kind::agent, "quatro"), entry(Kind::edit, "três"),
                       entry(Kind::dictation, "dois"), entry(Kind::dictation, "um")};
    working.reachable = {true, true, true};

    // Done and settled: the release is downloading, everything granted, a switch flipped back.
    MenuBarInputs settled = working;
    settled.stage = Stage::success;
    settled.mode = VoiceMode::dictation;
    settled.statusText = QStringLiteral("Inserido · 4 palavras");
    // A release that is downloading is no longer an offer, so the update card disappears.
    settled.update = UpdatePhase::downloading();
    settled.grantedMask = all;
    settled.switches = switchedOn({"Refinar com IA", "Sons"});
    // Keeps only the fourth and oldest entry, "um".
    settled.entries = settled.entries.mid(3);

    const struct {
        const char* what;
        MenuBarInputs in;
        QStringList outline;
    } cases[] = {
        {"a first start",
         fresh,
         {"Pronto · segure Menu ☰", "tecla ☰ (Tecla de atalho: Menu)", "falta Microfone",
          "falta Acessibilidade", "falta Teclado", " · Nenhum modelo escolhido",
          "Refinar com IA: não", "Modo agente (+ Ctrl): não", "Sons: não",
          "Histórico (desligado), Ajustes (desligado), Demo (desligado), Sair"}},
        {"listening to a request with a release on offer",
         working,
         {"Ouvindo o pedido…", "tecla ❖ apertada (Tecla de atalho: Super direito)",
          "Versão 2.0 disponível · Atalho novo", "falta Acessibilidade",
          "Servidor local · qwen3:8b", "Refinar com IA: não", "Modo agente (+ Ctrl): sim",
          "Sons: sim", "recente sparkles quatro", "recente pencil três", "recente waveform dois",
          "Histórico, Ajustes, Demo, Sair"}},
        {"done, with nothing missing",
         settled,
         {"Inserido · 4 palavras", "tecla ❖ (Tecla de atalho: Super direito)",
          "Servidor local · qwen3:8b", "Refinar com IA: sim", "Modo agente (+ Ctrl): não",
          "Sons: sim", "recente waveform um", "Histórico, Ajustes, Demo, Sair"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outline(MenuBarPresentation::of(c.in)), c.outline) << c.what;
}

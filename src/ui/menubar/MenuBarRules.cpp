/*
 * Computes the tray's texts and choices from plain values: the status line for each stage, the
 * brand mark's inputs, the update offer, the missing permissions, the switch table, the recent
 * rows and the footer buttons. Every function here holds no state, except switches(), which builds
 * its table once and returns that same vector on every call. MenuBarPresentation::of calls these
 * functions one after another.
 */
#include "ui/menubar/MenuBarRules.h"

#include "input/HotkeyKeys.h"
#include "ui/shared/HistoryKinds.h"
#include "ui/shared/HotkeyRouteTexts.h"

namespace nolvea {

using Stage = AppState::Stage;

QString MenuBarRules::keyCapLabel(HotkeyChoice key) {
    return HotkeyKeys::cap(key);
}

QString MenuBarRules::statusLine(Stage stage, VoiceMode mode, HotkeyChoice key, bool keyReaches,
                                 const QString& statusText) {
    // Stages that carry their own message (processing, success, error and notice) show statusText
    // as given; the other stages use fixed texts.
    switch (stage) {
    case Stage::idle:
        // While the desktop holds no key for the program, the idle line asks for one to be bound
        // instead of naming a key that would not reach it.
        if (!keyReaches) return QStringLiteral("Pronto · ") + HotkeyRouteTexts::bindFirst();
        return QStringLiteral("Pronto · segure ") + HotkeyKeys::full(key);
    case Stage::listening:
        return mode == VoiceMode::agent ? QStringLiteral("Ouvindo o pedido…")
                                        : QStringLiteral("Ouvindo…");
    case Stage::processing:
    case Stage::success:
    case Stage::error:
    case Stage::notice:
        return statusText;
    case Stage::confirming:
        return QStringLiteral("Aguardando sua confirmação");
    case Stage::answer:
        return QStringLiteral("Respondendo…");
    }
    // Reached only for a stage value outside the enumerators.
    return statusText;
}

BrandMarkInputs MenuBarRules::brandMark(Stage stage, VoiceMode mode, const QList<float>& levels) {
    const bool listening = stage == Stage::listening;
    BrandMarkInputs in;
    in.style = BrandMarkStyle::aurora();
    // The single level is the newest sample while listening, and 0 when not listening or when no
    // sample has arrived yet.
    in.level = listening && !levels.isEmpty() ? double(levels.last()) : 0;
    // Only dictation passes the whole series of levels; agent listening gets the single level and
    // the ball instead.
    if (listening && mode == VoiceMode::dictation) in.levels = levels;
    // The ball appears in agent mode at every stage except idle, and the mark animates at every
    // stage except idle.
    in.ball = mode == VoiceMode::agent && stage != Stage::idle;
    in.animated = stage != Stage::idle;
    in.busy = stage == Stage::processing;
    in.glow = listening;
    in.echoes = true;
    return in;
}

std::optional<MenuBarRules::UpdateOffer> MenuBarRules::updateOffer(const UpdatePhase& phase) {
    // Any phase other than available, or an available phase without a release, produces no card.
    if (phase.kind != UpdatePhase::Kind::available || !phase.release) return std::nullopt;
    const UpdateRelease& r = *phase.release;
    const QString notes =
        r.notes && !r.notes->isEmpty() ? *r.notes : QStringLiteral("Melhorias e correções");
    return UpdateOffer{QStringLiteral("Versão ") + r.version + QStringLiteral(" disponível"), notes,
                       r};
}

QList<PermissionRow> MenuBarRules::missingPermissions(int grantedMask) {
    QList<PermissionRow> rows;
    for (const PermissionRow& row : PermissionRows::all())
        if (!(grantedMask & (1 << int(*row.kind)))) rows << row;
    return rows;
}

QString MenuBarRules::modelLine(const QString& model) {
    return model.isEmpty() ? QStringLiteral("Nenhum modelo escolhido") : model;
}

const std::vector<MenuBarRules::SwitchRow>& MenuBarRules::switches() {
    // Built on the first call only. The returned reference stays valid for the rest of the
    // program, and this order sets the switches' order in the inputs, the presentation and the
    // toggles card alike.
    static const std::vector<SwitchRow> rows{
        {.title = QStringLiteral("Refinar com IA"),
         .symbol = QStringLiteral("wand.and.stars"),
         .setting = {.get = &AppSettings::aiCleanupEnabled,
                     .set = &AppSettings::setAiCleanupEnabled,
                     .changed = &AppSettings::aiCleanupEnabledChanged}},
        {.title = QStringLiteral("Modo agente (+ Ctrl)"),
         .symbol = QStringLiteral("sparkles"),
         .setting = {.get = &AppSettings::agentEnabled,
                     .set = &AppSettings::setAgentEnabled,
                     .changed = &AppSettings::agentEnabledChanged}},
        {.title = QStringLiteral("Sons"),
         .symbol = QStringLiteral("speaker.wave.2.fill"),
         .setting = {.get = &AppSettings::playSounds,
                     .set = &AppSettings::setPlaySounds,
                     .changed = &AppSettings::playSoundsChanged}},
    };
    return rows;
}

QString MenuBarRules::kindSymbol(HistoryEntry::Kind kind) {
    return HistoryKinds::of(kind).traySymbol;
}

QList<MenuBarRules::RecentRow> MenuBarRules::recentRows(const QList<HistoryEntry>& entries) {
    QList<RecentRow> rows;
    // mid(0, kRecentCount) keeps at most the first three entries and copes with fewer, including
    // none.
    for (const HistoryEntry& e : entries.mid(0, kRecentCount))
        rows << RecentRow{e.id, kindSymbol(e.kind), e.output};
    return rows;
}

QList<MenuBarRules::FooterButton> MenuBarRules::footer(const Reachable& reachable) {
    const QString later = QStringLiteral(" (ainda não disponível nesta versão)");
    const QString demoTip = QStringLiteral("Ver demonstração das animações");
    // Each button is enabled exactly when its place is reachable, and quit always is. History and
    // Settings show a tooltip only while unreachable. Demo always shows one, with the
    // not-yet-available note added while it is unreachable.
    return {
        {Action::history, QStringLiteral("Histórico"), QStringLiteral("clock"), false,
         reachable.historyDrawer ? QString() : QStringLiteral("Histórico") + later,
         reachable.historyDrawer},
        {Action::settings, QStringLiteral("Ajustes"), QStringLiteral("gearshape"), false,
         reachable.settings ? QString() : QStringLiteral("Ajustes") + later, reachable.settings},
        {Action::demo, QStringLiteral("Demo"), QStringLiteral("play.fill"), true,
         reachable.demo ? demoTip : demoTip + later, reachable.demo},
        {Action::quit, QStringLiteral("Sair"), QStringLiteral("power"), true,
         QStringLiteral("Sair da Nolvea"), true},
    };
}

} // namespace nolvea

/*
 * Lays out the "Agente" pane from top to bottom, 22 apart: a card with two switches bound to agent
 * settings, then the voice card and the tools card. Each switch is made by Bindings::toggle from a
 * getter, a setter and a change signal of AppSettings. The pane keeps no state of its own; the
 * services it receives go straight to the cards that use them.
 */
#include "ui/settings/panes/AgentSettings.h"

#include "core/AppSettings.h"
#include "ui/kit/widgets/SettingRow.h"
#include "ui/kit/widgets/SettingsCard.h"
#include "ui/settings/AgentToolsCard.h"
#include "ui/settings/VoiceSettingsCard.h"
#include "ui/shared/Bindings.h"

#include <QVBoxLayout>

namespace nolvea {

AgentSettings::AgentSettings(AppSettings& settings, TTSServer& tts, Speaker& speaker,
                             MCPManager& manager, QWidget* parent)
    : QWidget(parent) {
    AppSettings& s = settings;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(22);
    // The first switch turns agent mode on; the second governs the confirmation card before
    // actions with effects. A divider separates them.
    auto* card = new SettingsCard(QStringLiteral("Modo agente"));
    card->add(new SettingRow(QStringLiteral("Ativar agente"),
                             QStringLiteral("Segure a tecla de ativação + Ctrl e peça uma "
                                            "tarefa"),
                             Bindings::toggle(s, {.get = &AppSettings::agentEnabled,
                                                  .set = &AppSettings::setAgentEnabled,
                                                  .changed = &AppSettings::agentEnabledChanged})));
    card->addDivider();
    card->add(
        new SettingRow(QStringLiteral("Confirmar antes de agir"),
                       QStringLiteral("Mostra um cartão com ⏎ Confirmar / esc Cancelar "
                                      "antes de ações com efeito"),
                       Bindings::toggle(s, {.get = &AppSettings::confirmActions,
                                            .set = &AppSettings::setConfirmActions,
                                            .changed = &AppSettings::confirmActionsChanged})));
    stack->addWidget(card);
    // The text-to-speech server and the speaker go only to the voice card, and the MCP manager
    // only to the tools card.
    stack->addWidget(new VoiceSettingsCard(s, tts, speaker));
    stack->addWidget(new AgentToolsCard(manager));
}

} // namespace nolvea

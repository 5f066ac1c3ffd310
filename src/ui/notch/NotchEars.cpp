/*
 * Pure rules that turn a snapshot of AppState and the hover flag into what the island's ears show.
 * Inputs::of gathers the snapshot, and every other function derives its answer from those Inputs
 * alone. rightSymbols goes through right, so the indicator kind and its symbols cannot disagree.
 */
#include "ui/notch/NotchEars.h"

#include "ui/kit/tokens/GlassInk.h"
#include "ui/kit/tokens/Theme.h"
#include "ui/notch/NotchTokens.h"

namespace nolvea {

using Stage = AppState::Stage;

// The target icon counts only when it is both valid and not null; the braced values follow the
// order of the fields.
NotchEars::Inputs NotchEars::Inputs::of(const AppState& s, bool hovering) {
    return {s.stage(),
            s.mode(),
            s.levels(),
            s.isSpeaking(),
            s.toolSymbol(),
            s.targetAppIcon().isValid() && !s.targetAppIcon().isNull(),
            s.hasUnseenResult(),
            s.awaitingReply(),
            s.conversationTurns(),
            hovering};
}

int NotchEars::earWidth(int islandWidth, int notchWidth) {
    // Half the width left beside the notch, less the shoulder: an island 400 px wide with a 200 px
    // notch gives 100 - kShoulder.
    return (islandWidth - notchWidth) / 2 - NotchTokens::kShoulder;
}

// While listening, the level is the newest sample, or 0 with no samples; otherwise hovering gives
// a resting 0.25. Raw levels go only to the non-ball mark, and echoes stay off.
BrandMarkInputs NotchEars::mark(const Inputs& in) {
    BrandMarkInputs m;
    const bool listening = in.stage == Stage::listening;
    m.ball = in.mode == VoiceMode::agent && in.stage != Stage::idle;
    if (listening)
        m.level = in.levels.isEmpty() ? 0.0 : double(in.levels.last());
    else
        m.level = in.hovering ? 0.25 : 0.0;
    if (listening && !m.ball) m.levels = in.levels;
    m.animated = in.stage != Stage::idle || in.hovering;
    m.busy = in.stage == Stage::processing;
    m.glow = listening;
    m.echoes = false;
    return m;
}

QSize NotchEars::markSize(Stage stage) {
    return stage == Stage::idle ? QSize(24, 18) : QSize(32, 24);
}

bool NotchEars::hidesMark(Stage stage) {
    return stage == Stage::success || stage == Stage::error || stage == Stage::notice ||
           stage == Stage::answer;
}

// Gives a symbol for exactly the four stages in which hidesMark hides the mark, so the left ear
// keeps either the mark or a status symbol in those stages.
std::optional<NotchEars::Symbol> NotchEars::status(const Inputs& in) {
    switch (in.stage) {
    case Stage::success:
        return Symbol{QStringLiteral("checkmark.circle.fill"), 15, Theme::success()};
    case Stage::error:
        return Symbol{QStringLiteral("exclamationmark.circle.fill"), 15, Theme::failure()};
    case Stage::notice:
        return Symbol{QStringLiteral("doc.on.clipboard"), 14, GlassInk::primary()};
    case Stage::answer:
        if (in.isSpeaking)
            return Symbol{QStringLiteral("speaker.wave.2.fill"), 12, Theme::agent().colors[1]};
        return Symbol{QStringLiteral("sparkles"), 13, Theme::agent().accent};
    default:
        return std::nullopt;
    }
}

// The order of the tests sets precedence: listening first, then processing with a tool, then agent
// processing. An unseen result beats a pending question, and a question beats a conversation.
// Dictation processing without a tool falls through to the later checks.
NotchEars::Right NotchEars::right(const Inputs& in) {
    if (in.stage == Stage::listening) return Right::target;
    if (in.stage == Stage::processing && in.toolSymbol) return Right::tool;
    if (in.stage == Stage::processing && in.mode == VoiceMode::agent) return Right::thinking;
    if (in.hasUnseenResult) return Right::unseen;
    if (in.awaitingReply && in.stage == Stage::idle) return Right::question;
    if (in.conversationTurns > 0 && in.stage == Stage::idle) return Right::conversation;
    return Right::none;
}

// Target shows sparkles only in agent mode. Unseen yields no symbols because NotchEar draws its
// dot directly.
QList<NotchEars::Symbol> NotchEars::rightSymbols(const Inputs& in) {
    const QColor agent = Theme::agent().colors[1];
    switch (right(in)) {
    case Right::target:
        if (in.mode == VoiceMode::agent) return {{QStringLiteral("sparkles"), 11, agent}};
        return {};
    case Right::tool:
        return {{*in.toolSymbol, 12, agent}};
    case Right::thinking:
        return {{QStringLiteral("sparkles"), 11, agent}};
    case Right::question:
        return {{QStringLiteral("questionmark.bubble.fill"), 12, agent}};
    case Right::conversation: {
        QColor dim(Qt::white);
        dim.setAlphaF(0.45);
        return {{QStringLiteral("bubble.left.and.bubble.right.fill"), 10, dim}};
    }
    case Right::unseen:
    case Right::none:
        return {};
    }
    // Reached only for a value outside the enum.
    return {};
}

// Only the question and conversation indicators have tooltips; NotchIsland treats the empty string
// as no tooltip.
QString NotchEars::rightTooltip(Right right) {
    if (right == Right::question)
        return QStringLiteral("Ela te fez uma pergunta: segure a tecla e responda");
    if (right == Right::conversation) return QStringLiteral("Conversa em andamento");
    return {};
}

} // namespace nolvea

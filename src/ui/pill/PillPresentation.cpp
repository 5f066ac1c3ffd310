/*
 * Turns a snapshot of the app state into a plain description of what the pill draws at its current
 * stage. PillInputs::of copies just the fields the pill reads, and PillPresentation::of derives
 * the content kind, the size rules, the bubble text and the drops from them. Because both are
 * plain values with equality, a caller can compare snapshots to tell what changed. Two helpers
 * format text for display: the bubble's tail and a running timer.
 */
#include "ui/pill/PillPresentation.h"

#include "support/Graphemes.h"

namespace nolvea {

using Stage = AppState::Stage;

PillInputs PillInputs::of(const AppState& state) {
    PillInputs in;
    in.stage = state.stage();
    in.mode = state.mode();
    in.handsFree = state.handsFree();
    in.liveText = state.liveText();
    in.statusText = state.statusText();
    in.fetchingSpeechModel = state.fetchingSpeechModel();
    in.hasPendingAction = state.pendingAction().has_value();
    // The optional is only dereferenced once hasPendingAction has confirmed it holds a value.
    in.pendingHasEmail = in.hasPendingAction && state.pendingAction()->email.has_value();
    return in;
}

PillPresentation PillPresentation::of(const PillInputs& in) {
    PillPresentation p;
    p.showsGroup = in.stage != Stage::idle;
    const bool card = in.stage == Stage::confirming || in.stage == Stage::answer;
    const bool heard = in.stage == Stage::listening || in.stage == Stage::processing;

    switch (in.stage) {
    case Stage::idle:
        p.content = PillContent::none;
        break;
    case Stage::listening:
        p.content = PillContent::listening;
        break;
    case Stage::processing:
        p.content = PillContent::processing;
        // An empty status still shows a default processing line.
        p.text = in.statusText.isEmpty() ? QStringLiteral("Processando…") : in.statusText;
        break;
    case Stage::success:
        p.content = PillContent::success;
        p.text = in.statusText;
        p.symbol = QStringLiteral("checkmark.circle.fill");
        break;
    case Stage::error:
        p.content = PillContent::error;
        p.text = in.statusText;
        p.symbol = QStringLiteral("exclamationmark.circle.fill");
        break;
    case Stage::notice:
        p.content = PillContent::notice;
        p.text = in.statusText;
        p.symbol = QStringLiteral("doc.on.clipboard");
        break;
    case Stage::confirming:
        // Without a pending action there is nothing to confirm, so the confirming stage shows no
        // content.
        p.content = in.hasPendingAction ? PillContent::confirm : PillContent::none;
        break;
    case Stage::answer:
        p.content = PillContent::answer;
        break;
    }

    // A card fixes only its width and lets its content set the height. A capsule fixes only its
    // height and lets its content set the width.
    if (card) {
        p.padding = PillTokens::kCardPadding;
        p.width = in.stage == Stage::confirming && in.pendingHasEmail ? PillTokens::kMailCardWidth
                                                                      : PillTokens::kCardWidth;
        p.radius = PillTokens::kCardRadius;
    } else {
        p.padding = PillTokens::kCapsulePadding;
        p.height = PillTokens::kCapsuleHeight;
        p.radius = PillTokens::kCapsuleRadius;
    }
    p.shadowOpacity = in.stage == Stage::listening || card ? 0.22 : 0;

    // The bubble appears only while speech is heard or being processed. Blank or whitespace-only
    // live text leaves it unset, so no bubble shows.
    if (heard) {
        const QString trimmed = in.liveText.trimmed();
        if (!trimmed.isEmpty()) p.bubbleText = trimmed;
        p.bubbleSecondary = in.stage == Stage::processing;
        // Nothing can be heard until the speech model is here: the bubble says how far it got.
        if (trimmed.isEmpty() && in.stage == Stage::listening && in.fetchingSpeechModel &&
            !in.statusText.isEmpty()) {
            p.bubbleText = in.statusText;
            p.bubbleSecondary = true;
        }
    }
    // The agent drop shows only in agent mode while listening or processing, and it pulses only
    // during processing. The lock drop needs hands-free and listening both.
    p.showsAgentDrop = in.mode == VoiceMode::agent && heard;
    p.agentDropPulses = p.showsAgentDrop && in.stage == Stage::processing;
    p.showsLockDrop = in.handsFree && in.stage == Stage::listening;
    return p;
}

QString PillPresentation::bubbleTail(const QString& text) {
    return Graphemes::last(text, kBubbleCharacters);
}

QString PillPresentation::timerText(std::chrono::milliseconds elapsed) {
    // Negative durations clamp to zero and milliseconds truncate. For example, 61 999 ms gives 61
    // s, shown as "1:01".
    const qint64 total = std::max<qint64>(0, elapsed.count() / 1000);
    const qint64 hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // For 3 723 000 ms: total 3723, hours 1, minutes 2, seconds 3, giving "1:02:03". The leading
    // field is never zero-padded.
    if (hours > 0) return QStringLiteral("%1:%2:%3").arg(hours).arg(two(minutes), two(seconds));
    return QStringLiteral("%1:%2").arg(minutes).arg(two(seconds));
}

} // namespace nolvea

/*
 * Chooses what the island shows from the stage, voice mode, hover, live text, failure and model
 * download, and derives the island's width, corner radius and glow. of() decides the Kind.
 * islandWidth and bottomRadius size the outline for that Kind, while glow depends only on the
 * stage and the last microphone level. name gives each Kind a Latin-1 label.
 */
#include "ui/notch/NotchPresentation.h"

#include "ui/kit/tokens/Brand.h"
#include "ui/notch/NotchTokens.h"

#include <algorithm>

namespace nolvea {

using Stage = AppState::Stage;
using Kind = NotchPresentation::Kind;

Kind NotchPresentation::of(Stage stage, VoiceMode mode, bool hovering, const QString& liveText,
                           bool failure, bool fetchingModel) {
    const bool agent = mode == VoiceMode::agent;
    switch (stage) {
    case Stage::listening:
        // While the speech model is still on its way and nothing has been heard, the working card
        // shows the download instead of the listening island.
        if (fetchingModel && liveText.isEmpty()) return Kind::working;
        // Only an agent with live text opens the working card on hover. Dictation keeps listening
        // even when hovered.
        return hovering && agent && !liveText.isEmpty() ? Kind::working : Kind::listening;
    case Stage::processing:
        // During a download, a hovering dictation gets the hover card; every other case shows the
        // working card with its progress.
        if (fetchingModel) return hovering && !agent ? Kind::hover : Kind::working;
        if (!hovering) return Kind::compact;
        return agent ? Kind::working : Kind::hover;
    case Stage::confirming:
        return Kind::confirm;
    case Stage::answer:
        return Kind::answer;
    case Stage::success:
        // A successful dictation has no result card and falls through to hover or compact.
        if (agent) return Kind::result;
        break;
    case Stage::error:
        // What went wrong shows where the work showed its progress.
        if (failure) return hovering ? Kind::hover : Kind::working;
        break;
    case Stage::notice:
        // It names the key that pastes: shown where the work showed its progress.
        return hovering ? Kind::hover : Kind::working;
    case Stage::idle:
        break;
    }
    return hovering ? Kind::hover : Kind::compact;
}

// The compact and listening widths add both shoulders to the notch's own width. The other widths
// have floors: for a 190 px notch, confirm with a draft is max(590, 620) = 620, and the open cards
// are max(410, 470) = 470.
int NotchPresentation::islandWidth(Kind kind, int wn, bool hasEmailDraft) {
    const int s2 = 2 * NotchTokens::kShoulder;
    switch (kind) {
    case Kind::compact:
        return wn + 92 + s2;
    case Kind::listening:
        return wn + 124 + s2;
    case Kind::confirm:
        return hasEmailDraft ? std::max(wn + 400, 620) : std::max(wn + 260, 500);
    case Kind::hover:
    case Kind::working:
    case Kind::answer:
    case Kind::result:
        break;
    }
    return std::max(wn + 220, 470);
}

double NotchPresentation::bottomRadius(Kind kind) {
    return kind == Kind::compact || kind == Kind::listening ? NotchTokens::kCompactRadius
                                                            : NotchTokens::kOpenRadius;
}

NotchPresentation::Glow NotchPresentation::glow(Stage stage, const QList<float>& levels) {
    if (stage != Stage::listening) return {QColor(Qt::transparent), 0};
    // Only the newest level counts, and an empty list reads as silence. Level 0 gives alpha 0.35
    // and radius 10; level 1 gives 0.85 and 32.
    const double level = levels.isEmpty() ? 0.0 : double(levels.last());
    return {Brand::withOpacity(Brand::roxo(), 0.35 + 0.5 * level),
            kQuietGlow + (kLoudGlow - kQuietGlow) * level};
}

QString NotchPresentation::name(Kind kind) {
    // The names are indexed by the Kind's integer value, so their order follows the enumerators.
    static const char* names[] = {"compact", "listening", "hover", "working",
                                  "confirm", "answer",    "result"};
    return QString::fromLatin1(names[int(kind)]);
}

} // namespace nolvea

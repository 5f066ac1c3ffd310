#pragma once

#include <QString>

namespace nolvea {

// How one voice interaction ended, with the line shown for it.
struct VoiceOutcome {
    // `notice`: the work is left to the person, which is no failure (a text to paste by hand).
    enum class Kind { success, error, notice, cancelled };
    Kind kind;
    QString text;
    // Shown until the person dismisses it: something they approved did not happen, and the
    // line says what became of it.
    bool held = false;
    static VoiceOutcome success(QString text) { return {Kind::success, std::move(text)}; }
    static VoiceOutcome error(QString text) { return {Kind::error, std::move(text)}; }
    static VoiceOutcome heldError(QString text) { return {Kind::error, std::move(text), true}; }
    static VoiceOutcome notice(QString text) { return {Kind::notice, std::move(text)}; }
    static VoiceOutcome cancelled() { return {Kind::cancelled, {}}; }
};

} // namespace nolvea

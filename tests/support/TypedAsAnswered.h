#pragma once

// Answers the card in front with `key` (Ctrl held when `ctrl`) and types "a" the moment the
// answer leaves the card, before anything else is handled: a person typing on at once. False
// when the card kept its answer.

#include "core/AppState.h"
#include "support/Async.h"
#include "support/X11Keys.h"

#include <QByteArray>
#include <QObject>

namespace nolvea::test {

// The two keys that answer a card: whether the action runs after each.
struct AnswerKey {
    const char* name;
    const char* key;
    bool ctrl;
    bool runs;
};
inline constexpr AnswerKey kAnswerKeys[] = {{"Escape declines", "Escape", false, false},
                                            {"Ctrl+Return confirms", "Return", true, true}};

inline bool typedAsAnswered(AppState& state, const QByteArray& key, bool ctrl, int patience) {
    bool typed = false;
    const auto connection = QObject::connect(&state, &AppState::stageChanged, [&] {
        if (typed || state.stage() == AppState::Stage::confirming) return;
        typed = true;
        X11Keys::tap("a");
    });
    if (ctrl) X11Keys::press("Control_L");
    const bool answered = X11Keys::tap(key);
    if (ctrl) X11Keys::release("Control_L");
    const bool done = answered && spinUntil([&] { return typed; }, patience);
    QObject::disconnect(connection);
    return done;
}

} // namespace nolvea::test

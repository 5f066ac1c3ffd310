#pragma once

#include "speech/VoiceOutcome.h"
#include "support/CancelToken.h"
#include "system/ScreenContext.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

namespace nolvea {

class AppState;
class TextCleanup;
class TextPaste;
class VoiceRecords;

// One dictation: the transcript is cleaned up by the model (when due, saying so on the
// state), joined to the text before the caret, pasted into the front application and
// recorded in the history.
class Dictation {
public:
    // The services outlive the dictation. `committing` is told the moment the paste begins:
    // from then on the run ends with what happened, cancelled or not.
    Dictation(AppState& state, TextCleanup& cleanup, TextPaste& paste, VoiceRecords& records,
              std::function<void()> committing);

    // The outcome to show. Throws `Cancelled` once `token` fired at one of its waits before
    // the paste; a paste under way is never taken back, so its outcome is told and recorded.
    QCoro::Task<VoiceOutcome> run(QString text, ScreenContext context, bool cleanupEnabled,
                                  QStringList vocabulary, CancelToken token) const;

    // The number of words of a text split at blanks.
    static int wordCount(const QString& text);
    // The result line: "12 palavras", "1 palavra", "12 palavras · sem IA".
    static QString status(int words, bool cleanupFailed);
    // Fewer words than this go in as heard.
    static constexpr int cleanupMinimumWords = 3;

private:
    AppState& m_state;
    TextCleanup& m_cleanup;
    TextPaste& m_paste;
    VoiceRecords& m_records;
    std::function<void()> m_committing;
};

} // namespace nolvea

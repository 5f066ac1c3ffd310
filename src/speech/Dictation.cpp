#include "speech/Dictation.h"

#include "ai/TextJoiner.h"
#include "core/AppState.h"
#include "speech/TextCleanup.h"
#include "speech/TextPaste.h"
#include "speech/VoiceRecords.h"
#include "support/Error.h"
#include "system/TextInserterError.h"

namespace nolvea {

Dictation::Dictation(AppState& state, TextCleanup& cleanup, TextPaste& paste, VoiceRecords& records,
                     std::function<void()> committing)
    : m_state(state)
    , m_cleanup(cleanup)
    , m_paste(paste)
    , m_records(records)
    , m_committing(std::move(committing)) {}

int Dictation::wordCount(const QString& text) {
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

QString Dictation::status(int words, bool cleanupFailed) {
    QString status = QString::number(words) + QStringLiteral(" palavra");
    if (words != 1) status += QLatin1Char('s');
    if (cleanupFailed) status += QStringLiteral(" · sem IA");
    return status;
}

QCoro::Task<VoiceOutcome> Dictation::run(QString text, ScreenContext context, bool cleanupEnabled,
                                         QStringList vocabulary, CancelToken token) const {
    // The dictation may go while the clean-up runs, and the token then says so: after that
    // wait only these copies are used.
    TextPaste& paste = m_paste;
    VoiceRecords& records = m_records;
    const std::function<void()> committing = m_committing;
    QString final = text;
    bool cleaned = false;
    const bool cleanupDue = cleanupEnabled && wordCount(text) >= cleanupMinimumWords;
    if (cleanupDue) {
        m_state.setStatusText(QStringLiteral("Refinando…"));
        try {
            QString result = co_await m_cleanup.cleanUp(text, context, vocabulary);
            final = std::move(result);
            cleaned = true;
        } catch (const Cancelled&) {
            throw;
        } catch (...) {
            // The transcript goes in as heard; the result line says so.
        }
    }
    token.check();
    committing();

    const QString joined = TextJoiner::prepare(final, context.textBeforeCursor);
    std::exception_ptr pasteFailure;
    std::optional<QString> leftOnClipboard; // what the person reads: which key pastes it
    try {
        co_await paste.paste(joined);
    } catch (const TextInserterError& e) {
        if (e.isFailure())
            pasteFailure = std::current_exception();
        else
            leftOnClipboard = e.message();
    } catch (...) {
        pasteFailure = std::current_exception();
    }
    // Recorded even when the paste failed: the text is not lost.
    HistoryEntry entry =
        HistoryEntry::make(HistoryEntry::Kind::dictation, context.appName, text, final);
    entry.pasted = !pasteFailure && !leftOnClipboard;
    records.record(entry);
    if (pasteFailure) co_return VoiceOutcome::error(describe(pasteFailure));
    if (leftOnClipboard) co_return VoiceOutcome::notice(*leftOnClipboard);
    co_return VoiceOutcome::success(status(wordCount(final), !cleaned && cleanupDue));
}

} // namespace nolvea

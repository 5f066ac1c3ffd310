/*
 * Checks a dictation run: an optional clean-up by the model, then a paste. Each run yields an
 * outcome kind and status line, one history record, and a call to the commit callback. One fake
 * object plays both the clean-up model and the desktop paste, each set to succeed or fail in a
 * chosen way. Clean-up uppercases its input, so the pasted and recorded text show whether it was
 * applied. Cancellation is tested both before the run begins and during the paste.
 */
#include "speech/Dictation.h"

#include "core/AppState.h"
#include "platform/DesktopError.h"
#include "speech/TextCleanup.h"
#include "speech/TextPaste.h"
#include "support/Async.h"
#include "support/Error.h"
#include "support/fakes/MemoryRecords.h"
#include "system/TextInserterError.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace nolvea;

namespace {

enum class Cleanup { off, works, fails };
// Each failing value makes paste() throw one TextInserterError kind; the chord given to the error
// is the key the status line names.
enum class Paste { works, notPasted, noClipboard, notTaken, unconfirmed };

// A dictation whose model and desktop do as told, recording what reached them.
struct Desk : TextCleanup, TextPaste {
    Cleanup cleanupGoes = Cleanup::works;
    Paste pasteGoes = Paste::works;
    QStringList cleaned, pasted;
    AppState state;
    test::MemoryRecords records;
    // Set by the callback that make() gives the Dictation.
    bool committed = false;
    // Fired while the paste is under way, as Escape would.
    std::function<void()> duringPaste;

    void warm() override {}
    // Records every text it is given. When set to fail it throws; otherwise it returns the text in
    // upper case.
    QCoro::Task<QString> cleanUp(QString text, ScreenContext, QStringList) override {
        cleaned << text;
        if (cleanupGoes == Cleanup::fails) throw std::runtime_error("modelo fora do ar");
        co_return text.toUpper();
    }
    QCoro::Task<> paste(QString text) override {
        // Runs before the paste's result is chosen, so a cancel here lands while the paste is
        // under way.
        if (duringPaste) duringPaste();
        switch (pasteGoes) {
        case Paste::works:
            pasted << text;
            break;
        case Paste::notPasted:
            throw TextInserterError(TextInserterError::Kind::notPasted,
                                    DesktopError(DesktopError::Kind::unreachable),
                                    PasteChord::controlV);
        case Paste::noClipboard:
            throw TextInserterError(TextInserterError::Kind::noClipboard,
                                    DesktopError(DesktopError::Kind::noClipboard));
        case Paste::notTaken:
            throw TextInserterError(TextInserterError::Kind::notTaken,
                                    DesktopError(DesktopError::Kind::pasteNotTaken),
                                    PasteChord::shiftInsert);
        case Paste::unconfirmed:
            throw TextInserterError(TextInserterError::Kind::unconfirmed,
                                    DesktopError(DesktopError::Kind::pasteNotTaken),
                                    PasteChord::controlShiftV);
        }
        co_return;
    }

    // The Dictation keeps references to this desk as its state holder, cleaner, paster and
    // records, so the desk must outlive it.
    Dictation make() {
        return Dictation(state, *this, *this, records, [this] { committed = true; });
    }
};

// The table below shows pasted text gaining a leading space in this context, while the history
// keeps the text without it.
ScreenContext editor() {
    ScreenContext c = ScreenContext::empty();
    c.appName = QStringLiteral("Editor");
    c.textBeforeCursor = QStringLiteral("Antes:");
    return c;
}

} // namespace

// A paste that fails is shown as a failure and says where the text is; one left on the
// clipboard names the key that pastes it, as no failure. Both are recorded, as not pasted.
TEST(Dictation, OutcomeByCleanupAndPaste) {
    struct Case {
        const char* text;
        Cleanup cleanup;
        Paste paste;
        VoiceOutcome::Kind kind;
        const char* status;
        const char* pasted; // nothing when empty
        const char* output; // in the history
        bool recordedPasted;
    } cases[] = {
        {"vai em frente", Cleanup::works, Paste::works, VoiceOutcome::Kind::success, "3 palavras",
         " VAI EM FRENTE", "VAI EM FRENTE", true},
        {"vai em frente", Cleanup::fails, Paste::works, VoiceOutcome::Kind::success,
         "3 palavras · sem IA", " vai em frente", "vai em frente", true},
        {"vai em frente", Cleanup::off, Paste::works, VoiceOutcome::Kind::success, "3 palavras",
         " vai em frente", "vai em frente", true},
        {"vai", Cleanup::works, Paste::works, VoiceOutcome::Kind::success, "1 palavra", " vai",
         "vai", true}, // too short to clean
        {"vai em frente", Cleanup::works, Paste::notPasted, VoiceOutcome::Kind::error,
         "Não consegui colar: o texto está na área de transferência; cole com Ctrl+V", "",
         "VAI EM FRENTE", false},
        {"vai em frente", Cleanup::off, Paste::noClipboard, VoiceOutcome::Kind::error,
         "Não consegui colar: a área de transferência não está disponível.", "", "vai em frente",
         false},
        {"vai em frente", Cleanup::off, Paste::notTaken, VoiceOutcome::Kind::notice,
         "Texto copiado — cole com Shift+Insert", "", "vai em frente", false},
        {"vai em frente", Cleanup::off, Paste::unconfirmed, VoiceOutcome::Kind::notice,
         "Texto copiado — se não entrou, cole com Ctrl+Shift+V", "", "vai em frente", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        Desk desk;
        desk.cleanupGoes = k.cleanup;
        desk.pasteGoes = k.paste;
        // Clean-up is asked for unless the case turns it off, and each run gets a fresh,
        // uncancelled token.
        const VoiceOutcome outcome = test::await(desk.make().run(
            QString::fromUtf8(k.text), editor(), k.cleanup != Cleanup::off, {}, CancelToken()));
        EXPECT_EQ(outcome.kind, k.kind);
        EXPECT_EQ(outcome.text, QString::fromUtf8(k.status));
        // Joined with '|' so that a case with no paste compares equal to the empty expected
        // string.
        EXPECT_EQ(desk.pasted.join(u'|'), QString::fromUtf8(k.pasted));
        const auto& history = desk.records.history;
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].kind, HistoryEntry::Kind::dictation);
        EXPECT_EQ(history[0].appName, QStringLiteral("Editor"));
        EXPECT_EQ(history[0].transcript, QString::fromUtf8(k.text));
        EXPECT_EQ(history[0].output, QString::fromUtf8(k.output));
        // Every failed paste, whether shown as an error or only a notice, is recorded as not
        // pasted.
        EXPECT_EQ(history[0].pasted, k.recordedPasted);
        // The clean-up says so while it runs.
        EXPECT_EQ(desk.state.statusText() == QStringLiteral("Refinando…"), !desk.cleaned.isEmpty());
    }
}

TEST(Dictation, ACancelledRunPastesAndRecordsNothing) {
    Desk desk;
    CancelToken token;
    // Cancelled before the run starts, so it throws Cancelled without cleaning, pasting, recording
    // or committing.
    token.cancel();
    Dictation dictation = desk.make();
    EXPECT_THROW(
        test::await(dictation.run(QStringLiteral("vai em frente"), editor(), true, {}, token)),
        Cancelled);
    EXPECT_TRUE(desk.pasted.isEmpty());
    EXPECT_TRUE(desk.records.history.empty());
    EXPECT_FALSE(desk.committed);
}

// A paste once begun is not taken back: cancelled during it, the run still tells how the paste
// went and records the text.
TEST(Dictation, ACancelDuringThePasteKeepsWhatHappened) {
    struct Case {
        Paste paste;
        VoiceOutcome::Kind kind;
        const char* status;
    } cases[] = {
        {Paste::works, VoiceOutcome::Kind::success, "3 palavras"},
        {Paste::notPasted, VoiceOutcome::Kind::error,
         "Não consegui colar: o texto está na área de transferência; cole com Ctrl+V"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        Desk desk;
        desk.pasteGoes = k.paste;
        CancelToken token;
        desk.duringPaste = [&] {
            // Commit has already happened by the time the paste begins.
            EXPECT_TRUE(desk.committed);
            token.cancel();
        };
        Dictation dictation = desk.make();
        const VoiceOutcome outcome =
            test::await(dictation.run(QStringLiteral("vai em frente"), editor(), true, {}, token));
        EXPECT_EQ(outcome.kind, k.kind);
        EXPECT_EQ(outcome.text, QString::fromUtf8(k.status));
        ASSERT_EQ(desk.records.history.size(), 1u);
        // The cleaned text is recorded even when the paste threw.
        EXPECT_EQ(desk.records.history[0].output, QStringLiteral("VAI EM FRENTE"));
    }
}

TEST(Dictation, WordCountAndResultLine) {
    struct Case {
        const char* text;
        int words;
    } counts[] = {{"um", 1}, {"  dois  espaços ", 2}, {"linha\nquebra e\ttab", 2}, {"", 0}};
    // Leading, trailing and repeated spaces add no words, and an empty string counts zero.
    for (const auto& k : counts)
        EXPECT_EQ(Dictation::wordCount(QString::fromUtf8(k.text)), k.words) << k.text;
    // One word takes the singular; the second argument adds the "sem IA" suffix.
    EXPECT_EQ(Dictation::status(1, false), QStringLiteral("1 palavra"));
    EXPECT_EQ(Dictation::status(2, false), QStringLiteral("2 palavras"));
    EXPECT_EQ(Dictation::status(12, true), QStringLiteral("12 palavras · sem IA"));
}

#include "speech/OutcomePresenter.h"

#include "agent/ToolError.h"
#include "support/Error.h"
#include "support/fakes/ManualClock.h"
#include "support/fakes/RecordingCues.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace nolvea;
using Stage = AppState::Stage;
using Cue = Sounds::Cue;

// Each outcome shows its line, plays its sound, counts an error when it is one, and the
// stage goes idle after its delay; a second outcome meanwhile starts the delay over.
TEST(OutcomePresenter, EachOutcomeShowsItsLineSoundAndDelay) {
    struct Case {
        VoiceOutcome outcome;
        VoiceMode mode;
        Stage stage;
        const char* status;
        Cue cue;
        int delayMs;
        int errors;
    } cases[] = {
        {VoiceOutcome::success(QStringLiteral("12 palavras")), VoiceMode::dictation, Stage::success,
         "12 palavras", Cue::success, 900, 0},
        {VoiceOutcome::success(QStringLiteral("E-mail enviado")), VoiceMode::agent, Stage::success,
         "E-mail enviado", Cue::success, 2200, 0},
        {VoiceOutcome::error(QStringLiteral("Não ouvi nada")), VoiceMode::dictation, Stage::error,
         "Não ouvi nada", Cue::failure, 2600, 1},
        {VoiceOutcome::error(QStringLiteral("Falhou")), VoiceMode::agent, Stage::error, "Falhou",
         Cue::failure, 2600, 1},
        // A long error stays as long as its words take to read: 19 words, three a second.
        {VoiceOutcome::error(QStringLiteral("O e-mail não foi enviado; o rascunho ficou em "
                                            "~/Maildir/.Drafts. msmtp: cannot connect to "
                                            "smtp.exemplo.com, port 587: Connection refused")),
         VoiceMode::agent, Stage::error,
         "O e-mail não foi enviado; o rascunho ficou em ~/Maildir/.Drafts. msmtp: cannot connect "
         "to smtp.exemplo.com, port 587: Connection refused",
         Cue::failure, 7333, 1},
        {VoiceOutcome::error(QStringLiteral("palavra ").repeated(400)), VoiceMode::agent,
         Stage::error, nullptr, Cue::failure, 25000, 1},
        // A text left to paste by hand: no failure, yet long enough to read the key.
        {VoiceOutcome::notice(QStringLiteral("Texto copiado — cole com Shift+Insert")),
         VoiceMode::dictation, Stage::notice, "Texto copiado — cole com Shift+Insert", Cue::stop,
         3000, 0},
        {VoiceOutcome::cancelled(), VoiceMode::dictation, Stage::error, "Cancelado", Cue::cancel,
         700, 0},
        {VoiceOutcome::cancelled(), VoiceMode::agent, Stage::error, "Cancelado", Cue::cancel, 700,
         0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status ? k.status : "a very long error");
        ManualClock clock;
        AppState state;
        state.setMode(k.mode);
        test::RecordingCues cues;
        OutcomePresenter presenter(state, clock, cues);

        presenter.present(k.outcome);
        EXPECT_EQ(state.stage(), k.stage);
        EXPECT_EQ(state.statusText(), k.status ? QString::fromUtf8(k.status) : k.outcome.text);
        EXPECT_EQ(cues.played, std::vector<Cue>{k.cue});
        EXPECT_EQ(state.errorCount(), k.errors);
        EXPECT_EQ(OutcomePresenter::of(k.outcome, k.mode).delay, Clock::Duration(k.delayMs));

        clock.advance(Clock::Duration(k.delayMs / 2));
        presenter.present(k.outcome); // starts the delay over
        clock.advance(Clock::Duration(k.delayMs - 1));
        EXPECT_EQ(state.stage(), k.stage);
        clock.advance(Clock::Duration(1));
        EXPECT_EQ(state.stage(), Stage::idle);
        EXPECT_EQ(state.errorCount(), 2 * k.errors);
    }
}

// Another stage that takes over keeps its place: the return to idle is called off.
TEST(OutcomePresenter, ACancelledReturnLeavesTheStageAlone) {
    ManualClock clock;
    AppState state;
    test::RecordingCues cues;
    OutcomePresenter presenter(state, clock, cues);
    presenter.present(VoiceOutcome::success(QStringLiteral("ok")));
    presenter.cancelReturn();
    state.setStage(Stage::listening);
    clock.advance(Clock::Duration(10'000));
    EXPECT_EQ(state.stage(), Stage::listening);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

// An action the person approved that failed stays until they dismiss it, whatever the clock
// does; dismissing leaves any other stage alone.
TEST(OutcomePresenter, AHeldErrorStaysUntilDismissed) {
    ManualClock clock;
    AppState state;
    state.setMode(VoiceMode::agent);
    test::RecordingCues cues;
    OutcomePresenter presenter(state, clock, cues);
    const VoiceOutcome failed = VoiceOutcome::heldError(QStringLiteral("O e-mail não foi enviado"));
    EXPECT_EQ(OutcomePresenter::of(failed, VoiceMode::agent).delay, std::nullopt);

    presenter.present(failed);
    EXPECT_EQ(state.stage(), Stage::error);
    EXPECT_TRUE(state.errorHeld());
    EXPECT_EQ(state.errorCount(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(OutcomePresenter::errorLongest * 4);
    EXPECT_EQ(state.stage(), Stage::error);
    presenter.dismiss();
    EXPECT_EQ(state.stage(), Stage::idle);

    // A plain error dismissed before its time: its timer goes with it.
    presenter.present(VoiceOutcome::error(QStringLiteral("Não ouvi nada")));
    EXPECT_FALSE(state.errorHeld());
    presenter.dismiss();
    EXPECT_EQ(state.stage(), Stage::idle);
    EXPECT_EQ(clock.pendingTimers(), 0);

    state.setStage(Stage::answer);
    presenter.dismiss();
    EXPECT_EQ(state.stage(), Stage::answer);
}

// A recording cut short: what broke comes first, then where the words heard before went.
TEST(OutcomePresenter, ACutDictationSaysWhereItsWordsWent) {
    const QString cut = QStringLiteral("O sistema de áudio falhou ao gravar.");
    const struct Case {
        VoiceOutcome heard;
        VoiceOutcome::Kind kind;
        const char* text;
    } cases[] = {
        {VoiceOutcome::success(QStringLiteral("4 palavras")), VoiceOutcome::Kind::error,
         "O sistema de áudio falhou ao gravar; o que ouvi antes foi colado"},
        {VoiceOutcome::notice(QStringLiteral("Texto copiado — cole com Ctrl+Shift+V")),
         VoiceOutcome::Kind::error,
         "O sistema de áudio falhou ao gravar; o que ouvi antes: Texto copiado — cole com "
         "Ctrl+Shift+V"},
        {VoiceOutcome::error(QStringLiteral("Não ouvi nada")), VoiceOutcome::Kind::error,
         "O sistema de áudio falhou ao gravar; o que ouvi antes: Não ouvi nada"},
        {VoiceOutcome::cancelled(), VoiceOutcome::Kind::cancelled, ""},
    };
    for (const Case& c : cases) {
        const VoiceOutcome shown = OutcomePresenter::cutShort(cut, c.heard);
        EXPECT_EQ(shown.kind, c.kind) << c.text;
        EXPECT_EQ(shown.text, QString::fromUtf8(c.text));
    }
}

// A request that threw ends cancelled when it was cancelled, whatever it threw on the way out,
// and otherwise says what failed; an approved action's failure stays until it is read.
TEST(OutcomePresenter, AFailedRequestIsCancelledOnlyWhenItWas) {
    const std::runtime_error broken("sem rede");
    const Cancelled cancelled;
    const ToolError action = ToolError::failed(QStringLiteral("O e-mail não foi enviado."));
    const struct Case {
        const std::exception& thrown;
        bool runCancelled;
        VoiceOutcome::Kind kind;
        const char* text;
        bool held;
    } cases[] = {
        {broken, false, VoiceOutcome::Kind::error, "sem rede", false},
        {broken, true, VoiceOutcome::Kind::cancelled, "", false},
        {cancelled, false, VoiceOutcome::Kind::cancelled, "", false},
        {action, false, VoiceOutcome::Kind::error, "O e-mail não foi enviado.", true},
        {action, true, VoiceOutcome::Kind::cancelled, "", false},
    };
    for (const Case& c : cases) {
        const VoiceOutcome shown = OutcomePresenter::failure(c.thrown, c.runCancelled);
        EXPECT_EQ(shown.kind, c.kind) << c.text << c.runCancelled;
        EXPECT_EQ(shown.text, QString::fromUtf8(c.text));
        EXPECT_EQ(shown.held, c.held) << c.text;
    }
}

#include "app/DesktopTextPaste.h"

#include "core/AppState.h"
#include "platform/Clipboard.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "support/Async.h"
#include "support/fakes/ManualClock.h"
#include "system/TextInserterError.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// A clipboard that counts the request the paste makes of it.
struct CountingClipboard : Clipboard {
    quint64 changes = 0;
    quint64 requests = 0;
    ClipboardData data;
    quint64 changeCount() const override { return changes; }
    ClipboardData read() override { return data; }
    void write(const ClipboardData& d) override {
        data = d;
        ++changes;
    }
    std::optional<quint64> requestCount() const override { return requests; }
};

// Keys that the desktop lets through only once the person allowed them in its dialog.
struct AskingPoster : KeyPoster {
    CountingClipboard& clipboard;
    AppState& state;
    QString shownWhileAsking;
    bool awaitedWhileAsking = false;
    explicit AskingPoster(CountingClipboard& c, AppState& s)
        : clipboard(c)
        , state(s) {}
    QCoro::Task<std::optional<DesktopError>> post(PasteChord) override {
        permissionAsked(true);
        shownWhileAsking = state.statusText();
        awaitedWhileAsking = state.awaitingPermission();
        permissionAsked(false);
        ++clipboard.requests;
        co_return std::nullopt;
    }
};

// Keys the desktop answers each time with the next of `answers` (the last one again at the end).
struct AnsweringPoster : KeyPoster {
    QList<std::optional<DesktopError>> answers;
    QCoro::Task<std::optional<DesktopError>> post(PasteChord) override {
        co_return answers.size() > 1 ? answers.takeFirst() : answers.first();
    }
};

// The message of the failed paste, which the pill shows.
QString failedPaste(DesktopTextPaste& paste) {
    try {
        test::await(paste.paste(QStringLiteral("ditado")));
    } catch (const TextInserterError& e) {
        // Counted as not pasted: the history says so.
        EXPECT_TRUE(e.isFailure());
        return e.message();
    }
    ADD_FAILURE() << "pasted";
    return {};
}

} // namespace

// A desktop that refuses the keys refuses them at every dictation: the first failed paste of
// the run says why, the next ones only where the text is. A portal that merely broke off does
// not use up the telling.
TEST(DesktopTextPaste, TheDesktopsRefusalIsToldWithItsReasonOnce) {
    // No application known in front: it may be a terminal.
    const QString key = QStringLiteral("Ctrl+V (num terminal, Ctrl+Shift+V)");
    const QString plain =
        QStringLiteral("Não consegui colar: o texto está na área de transferência; cole com ") +
        key;
    const QString where = QStringLiteral(" O texto está na área de transferência; cole com ") + key;
    const DesktopError declined(DesktopError::Kind::portalDeclined);
    const DesktopError refused(DesktopError::Kind::pasteRefused);
    const DesktopError brokeOff(DesktopError::Kind::portalFailed);
    struct Case {
        const char* what;
        QList<std::optional<DesktopError>> answers;
        QStringList shown;
    };
    const Case cases[] = {
        {"the portal declines the session", {declined}, {declined.message() + where, plain, plain}},
        {"the person said no", {refused}, {refused.message() + where, plain}},
        {"broke off, then declined",
         {brokeOff, declined},
         {plain, declined.message() + where, plain}},
        {"declined, then said no", {declined, refused}, {declined.message() + where, plain}},
    };
    for (const Case& c : cases) {
        auto clipboard = std::make_shared<CountingClipboard>();
        auto poster = std::make_shared<AnsweringPoster>();
        poster->answers = c.answers;
        Platform::install<Clipboard>(clipboard);
        Platform::install<KeyPoster>(poster);
        AppState state;
        DesktopTextPaste paste(state);
        QStringList shown;
        for (qsizetype i = 0; i < c.shown.size(); ++i)
            shown << failedPaste(paste);
        EXPECT_EQ(shown, c.shown) << c.what;
        Platform::reset();
    }
}

// While the desktop's dialog waits, the status says what it waits for and what to tick in it;
// the line before comes back once the person answered.
TEST(DesktopTextPaste, WhileTheDesktopAsksTheStatusSaysWhatToAllow) {
    ManualClock clock;
    Clock::install(&clock);
    auto clipboard = std::make_shared<CountingClipboard>();
    AppState state;
    auto poster = std::make_shared<AskingPoster>(*clipboard, state);
    Platform::install<Clipboard>(clipboard);
    Platform::install<KeyPoster>(poster);
    state.setStatusText(QStringLiteral("Refinando…"));

    DesktopTextPaste paste(state);
    auto pasting = paste.paste(QStringLiteral("ditado"));
    clock.advance(std::chrono::milliseconds(400));
    test::await(std::move(pasting));
    EXPECT_EQ(poster->shownWhileAsking, DesktopTextPaste::permissionWaitText());
    EXPECT_TRUE(poster->shownWhileAsking.contains(QStringLiteral("“Permitir interação remota”")));
    EXPECT_TRUE(poster->shownWhileAsking.contains(QStringLiteral("“Compartilhar”")));
    EXPECT_EQ(state.statusText(), QStringLiteral("Refinando…"));
    // The island opens to show the line only while the dialog waits.
    EXPECT_TRUE(poster->awaitedWhileAsking);
    EXPECT_FALSE(state.awaitingPermission());
    Platform::reset();
    Clock::install(nullptr);
}

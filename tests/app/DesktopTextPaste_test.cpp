#include "app/DesktopTextPaste.h"

#include "core/AppState.h"
#include "platform/Clipboard.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "support/Async.h"
#include "support/fakes/ManualClock.h"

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

} // namespace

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

/*
 * Tests the parts of ScreenContext that need no desktop: the application kind derived from a
 * bundle ID or window class, emptiness, and the text kept before the caret. The kind cases run as
 * one parameterized test over two tables. One table holds identifiers in reverse-domain form; the
 * other holds this desktop's window classes and desktop entry IDs. Each row names the expected
 * kind, or an empty string for none.
 */
#include "system/ScreenContext.h"

#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// One table row: an identifier and the exact kind string appKind must return for it.
struct KindCase {
    const char* bundleID;
    const char* kind;
};

class AppKindTest : public ::testing::TestWithParam<KindCase> {};

// Only bundleID is set, so the kind comes from that field alone.
TEST_P(AppKindTest, FirstMatchingFragmentDecides) {
    ScreenContext context;
    context.bundleID = QString::fromUtf8(GetParam().bundleID);
    EXPECT_EQ(context.appKind(), QString::fromUtf8(GetParam().kind)) << GetParam().bundleID;
}

// Kinds are compared as whole strings, so these constants must match appKind's text exactly.
const char* const chat = "chat (tom conversacional)";
const char* const code = "ferramenta de programação (preserve termos técnicos em inglês)";
const char* const notes = "documento/notas";

// com.amazing.lazedit and org.swordfish.app get a kind even though the matching text sits inside a
// longer word, unlike the short names in the second table. Firefox and an empty ID get no kind.
INSTANTIATE_TEST_SUITE_P(
    Table, AppKindTest,
    ::testing::Values(KindCase{"com.apple.MobileSMS", chat}, KindCase{"com.slack.mail", chat},
                      KindCase{"org.telegram.desktop", chat}, KindCase{"com.apple.mail", "e-mail"},
                      KindCase{"com.microsoft.Outlook", "e-mail"},
                      KindCase{"org.gnome.Terminal", code}, KindCase{"dev.zed.Zed", code},
                      KindCase{"com.amazing.lazedit", code}, KindCase{"com.apple.Notes", notes},
                      KindCase{"org.swordfish.app", notes}, KindCase{"md.obsidian", notes},
                      KindCase{"org.mozilla.firefox", ""}, KindCase{"", ""}));

// What this desktop's windows and desktop entries are called: window classes (WM_CLASS) as
// X11 reports them, and desktop entry IDs with and without their suffix.
INSTANTIATE_TEST_SUITE_P(
    ThisDesktop, AppKindTest,
    ::testing::Values(
        // Programming: editors and every usual terminal.
        KindCase{"Code", code}, KindCase{"code.desktop", code},
        KindCase{"com.visualstudio.code", code}, KindCase{"VSCodium", code},
        KindCase{"konsole", code}, KindCase{"org.kde.konsole.desktop", code},
        KindCase{"Gnome-terminal", code}, KindCase{"gnome-terminal-server", code},
        KindCase{"org.gnome.Terminal.desktop", code}, KindCase{"org.gnome.Console", code},
        KindCase{"kgx", code}, KindCase{"XTerm", code}, KindCase{"URxvt", code},
        KindCase{"Alacritty", code}, KindCase{"kitty", code},
        KindCase{"org.wezfurlong.wezterm", code}, KindCase{"xfce4-terminal", code},
        KindCase{"jetbrains-idea", code}, KindCase{"Emacs", code}, KindCase{"kate", code},
        // E-mail.
        KindCase{"Evolution", "e-mail"}, KindCase{"org.gnome.Evolution.desktop", "e-mail"},
        KindCase{"thunderbird", "e-mail"}, KindCase{"org.mozilla.Thunderbird", "e-mail"},
        KindCase{"net.thunderbird.Thunderbird.desktop", "e-mail"}, KindCase{"Geary", "e-mail"},
        KindCase{"org.gnome.Geary", "e-mail"}, KindCase{"kmail", "e-mail"},
        KindCase{"Claws-mail", "e-mail"},
        // Documents and notes.
        KindCase{"libreoffice-writer", notes}, KindCase{"libreoffice-calc", notes},
        KindCase{"Soffice", notes}, KindCase{"libreoffice-writer.desktop", notes},
        KindCase{"org.libreoffice.LibreOffice", notes}, KindCase{"DesktopEditors", notes},
        KindCase{"Gedit", notes}, KindCase{"org.gnome.TextEditor", notes},
        KindCase{"Joplin", notes}, KindCase{"knotes", notes},
        // Chat.
        KindCase{"Signal", chat}, KindCase{"org.signal.Signal.desktop", chat},
        KindCase{"Element", chat}, KindCase{"TelegramDesktop", chat}, KindCase{"discord", chat},
        KindCase{"Slack", chat}, KindCase{"org.kde.neochat", chat},
        // A short name counts only whole: these merely contain one.
        KindCase{"com.belmoussaoui.Decoder", ""}, KindCase{"barcode-scanner", ""},
        KindCase{"firstname", ""}, KindCase{"org.gnome.Nautilus", ""}, KindCase{"Navigator", ""},
        KindCase{"chromium", ""}));

// Setting only the process ID is enough to make a context non-empty.
TEST(ScreenContextTest, EmptyContextHasNoFieldsSet) {
    EXPECT_TRUE(ScreenContext::empty().isEmpty());
    ScreenContext withPid;
    withPid.processID = 42;
    EXPECT_FALSE(withPid.isEmpty());
}

TEST(ScreenContextTest, TextBeforeTheCaretIsClampedAndCapped) {
    // 700 a's then 300 b's: a caret at 1000 keeps the last 300, and a caret at 5000 is clamped to
    // the length, giving the same result.
    const QString thousand = QString(700, 'a') + QString(300, 'b');
    EXPECT_EQ(ScreenContext::textBefore(thousand, 1000), QString(300, 'b'));
    EXPECT_EQ(ScreenContext::textBefore(thousand, 5000), QString(300, 'b'));
    // A caret at zero or below yields nothing; a caret at 3 yields the first three characters.
    EXPECT_EQ(ScreenContext::textBefore("olá mundo", 0), "");
    EXPECT_EQ(ScreenContext::textBefore("olá mundo", -3), "");
    EXPECT_EQ(ScreenContext::textBefore("olá mundo", 3), "olá");
    // Code units, not characters: an emoji is two of them.
    const QString emoji = QString(299, 'x') + QString::fromUtf8("😀");
    // 299 x's plus an emoji make 301 code units; the cap keeps 300, dropping one x and keeping
    // both units of the emoji.
    EXPECT_EQ(ScreenContext::textBefore(emoji, emoji.size()).size(), 300);
}

} // namespace

#include "system/TextInserter.h"

#include "system/TextInserterError.h"

#include <gtest/gtest.h>

using namespace nolvea;

// Terminals paste with Shift; xterm and rxvt take only Shift+Insert (xterm hands Control+Shift+V
// on to the program as ^V).
TEST(TextInserter, TerminalsPasteWithShift) {
    const QList<QPair<QString, PasteChord>> cases{
        {"Gnome-terminal", PasteChord::controlShiftV},
        {"org.gnome.Terminal", PasteChord::controlShiftV},
        {"Xfce4-terminal", PasteChord::controlShiftV},
        {"lxterminal", PasteChord::controlShiftV},
        {"XTerm", PasteChord::shiftInsert},
        {"UXTerm", PasteChord::shiftInsert},
        {"URxvt", PasteChord::shiftInsert},
        {"kitty", PasteChord::controlShiftV},
        {"Alacritty", PasteChord::controlShiftV},
        {"org.wezfurlong.wezterm", PasteChord::controlShiftV},
        {"konsole", PasteChord::controlShiftV},
        {"foot", PasteChord::controlShiftV},
        {"st-256color", PasteChord::controlShiftV},
        {"kgx", PasteChord::controlShiftV},
        {"org.gnome.Console", PasteChord::controlShiftV},
        {"org.gnome.Ptyxis", PasteChord::controlShiftV},
        {"Tilix", PasteChord::controlShiftV},
        {"com.gexperts.Tilix", PasteChord::controlShiftV},
        {"Terminator", PasteChord::controlShiftV},
        {"com.mitchellh.ghostty", PasteChord::controlShiftV},
        {"Xmessage", PasteChord::controlV},
        // Names that merely resemble one do not count.
        {"Steam", PasteChord::controlV},
        {"footnotes", PasteChord::controlV},
        {"firefox", PasteChord::controlV},
        {"Code", PasteChord::controlV},
        {"", PasteChord::controlV},
    };
    for (const auto& [windowClass, chord] : cases)
        EXPECT_EQ(TextInserter::chordFor(windowClass), chord) << windowClass.toStdString();
}

// The person reads the key that pastes in the application in front.
TEST(TextInserter, TheTextLeftOnTheClipboardNamesTheKeyThatPastesIt) {
    using Kind = TextInserterError::Kind;
    const DesktopError cause(DesktopError::Kind::pasteNotTaken);
    struct Case {
        Kind kind;
        PasteChord chord;
        const char* message;
        bool failure;
    } cases[] = {
        {Kind::notTaken, PasteChord::shiftInsert, "Texto copiado — cole com Shift+Insert", false},
        {Kind::notTaken, PasteChord::controlShiftV, "Texto copiado — cole com Ctrl+Shift+V", false},
        // No known terminal, and nothing took it: it may be one.
        {Kind::notTaken, PasteChord::controlV,
         "Texto copiado — cole com Ctrl+V (num terminal, Ctrl+Shift+V)", false},
        {Kind::unconfirmed, PasteChord::controlV, "Texto copiado — se não entrou, cole com Ctrl+V",
         false},
        {Kind::notPasted, PasteChord::controlShiftV,
         "Não consegui colar: o texto está na área de transferência; cole com Ctrl+Shift+V", true},
        {Kind::noClipboard, PasteChord::controlV,
         "Não consegui colar: a área de transferência não está disponível.", true},
    };
    // Not knowing the application in front, a terminal's key is named too.
    EXPECT_EQ(TextInserterError(Kind::notTaken, cause).message(),
              QStringLiteral("Texto copiado — cole com Ctrl+V (num terminal, Ctrl+Shift+V)"));
    for (const Case& c : cases) {
        const TextInserterError error(c.kind, cause, c.chord);
        EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(error.isFailure(), c.failure) << c.message;
    }
}

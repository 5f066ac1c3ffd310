// Dictation into the terminals people use, on the test display: each runs `cat` into a file,
// and the text must arrive there through the key that pastes in that terminal, with the
// person's clipboard and primary selection back afterwards; and what must not hold a paste up
// or pass for one there: a hung selection owner, a clipboard manager.
#include "platform/Clipboard.h"
#include "platform/FrontWindowReader.h"
#include "platform/KeyPoster.h"
#include "platform/Platform.h"
#include "platform/linux/EwmhFrontWindowReader.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/XTestKeyPoster.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "support/Printers.h"
#include "support/ProcessState.h"
#include "support/WindowManager.h"
#include "support/X11Keys.h"
#include "system/TextInserter.h"
#include "system/TextInserterError.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <signal.h>

using namespace nolvea;
using namespace nolvea::test;

namespace {

// Only a fault takes this long; a terminal starting on a loaded machine gets there before.
constexpr int kPatience = 60'000;

// A server of the test's own, apart from one the person may have running.
const QString gnomeTerminalID = QStringLiteral("org.nolvea.TerminalDeTeste");

struct Terminal {
    const char* name;
    const char* program;
    // Its arguments before the command it runs.
    QStringList arguments;
    const char* windowClass;
    PasteChord chord;
    // For a terminal whose command asks a running program over the session bus to open the
    // window: that program, started here on the test's display, and the name it takes there.
    QStringList server = {};
    QString busName = {};
};

void PrintTo(const Terminal& t, std::ostream* out) {
    *out << t.name;
}

class TerminalPaste : public ::testing::TestWithParam<Terminal> {
protected:
    void SetUp() override {
        Platform::install<Clipboard>(clipboard);
        Platform::install<KeyPoster>(std::make_shared<XTestKeyPoster>());
        Platform::install<FrontWindowReader>(reader);
    }

    void TearDown() override {
        for (QProcess* process : {&terminal, &server, &other}) {
            if (process->state() == QProcess::NotRunning) continue;
            ::kill(pid_t(process->processId()), SIGCONT);
            process->terminate();
            if (!process->waitForFinished(10'000)) process->kill();
            process->waitForFinished();
        }
        Platform::reset();
        X11Keys::releaseAll();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // konsole is a Qt program of the display
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        return env;
    }

    // Starts the terminal with `cat` writing into `output`. Empty once cat runs there and the
    // terminal's window has the keyboard; otherwise the step that did not come, with what the
    // terminal said.
    std::string start(const Terminal& t) {
        // Bytes reach cat as they come, with no line to end first.
        const QString command = QStringLiteral("stty -icanon; exec cat > ") + output;
        if (!t.server.isEmpty()) {
            server.setProcessEnvironment(environment());
            server.setProcessChannelMode(QProcess::MergedChannels);
            server.start(t.server.first(), t.server.mid(1));
            auto bus = QDBusConnection::sessionBus().interface();
            if (!spinUntil([&] { return bus->isServiceRegistered(t.busName).value(); }, kPatience))
                return said(server, "its server took no name on the session bus");
        }
        terminal.setProcessEnvironment(environment());
        terminal.setProcessChannelMode(QProcess::MergedChannels);
        terminal.start(QString::fromLatin1(t.program),
                       t.arguments +
                           QStringList{QStringLiteral("sh"), QStringLiteral("-c"), command});
        if (!spinUntil([&] { return QFile::exists(output); }, kPatience))
            return said(terminal, "cat did not start in it");
        if (const std::string failure = toFront(QString::fromLatin1(t.windowClass));
            !failure.empty())
            return said(terminal, ("its window did not get the keyboard: " + failure).c_str());
        return {};
    }

    static std::string said(QProcess& process, const char* failure) {
        std::string text = failure;
        if (process.state() == QProcess::NotRunning)
            text += "; it ended with status " + std::to_string(process.exitCode());
        const QByteArray output = process.readAll();
        if (!output.isEmpty()) text += "; it said:\n" + output.toStdString();
        return text;
    }

    // Empty once a window of class `windowClass` has the keyboard; otherwise the step that did
    // not come, with the windows listed then.
    std::string toFront(const QString& windowClass) {
        quint64 window = 0;
        // The topmost window of the class, looked for anew each time: one that has gone since
        // would be asked in vain.
        const auto find = [&] {
            window = 0;
            for (const auto& w : reader->clientWindows())
                if (w.windowClass == windowClass) {
                    window = w.id;
                    break;
                }
            return window != 0;
        };
        if (!spinUntil(find, kPatience)) return "no window of its class was listed" + windows();
        // A loaded machine's window manager may not have taken the new window yet when asked
        // to raise it: ask again until it has.
        if (!spinUntil([&] { return find() && await(reader->activate(window, 100)); }, kPatience))
            return "the window manager did not make its window active" + windows();
        if (!spinUntil([&] {
                const auto front = reader->frontWindow();
                return front && front->windowClass == windowClass;
            }))
            return "another window stayed in front" + windows();
        return {};
    }

    // The windows listed, topmost first, and the one in front.
    std::string windows() {
        std::string text = "; listed:";
        for (const auto& w : reader->clientWindows())
            text += " " + w.windowClass.toStdString() + " (" + std::to_string(w.processID) + ")";
        const auto front = reader->frontWindow();
        text += "; in front: " + (front ? front->windowClass.toStdString() : std::string("none"));
        return text;
    }

    QByteArray written() const {
        QFile file(output);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // As on a desktop, where a window manager hands out the focus.
    WindowManager windowManager;
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("colado.txt"));
    std::shared_ptr<QtClipboard> clipboard =
        std::make_shared<QtClipboard>(QtClipboard::Requests::counted);
    std::shared_ptr<EwmhFrontWindowReader> reader = std::make_shared<EwmhFrontWindowReader>();
    QProcess terminal;
    QProcess server;
    QProcess other; // a program beside the terminal
};

TEST_P(TerminalPaste, TheTextArrivesOnceAndThePersonsSelectionsComeBack) {
    const Terminal& t = GetParam();
    ASSERT_TRUE(windowManager.isRunning());
    if (QStandardPaths::findExecutable(QString::fromLatin1(t.program)).isEmpty())
        NOLVEA_MISSING(t.program);
    if (!t.server.isEmpty() && !QFileInfo(t.server.first()).isExecutable())
        NOLVEA_MISSING(t.server.first().toStdString());
    const std::string failure = start(t);
    ASSERT_TRUE(failure.empty()) << t.name << ": " << failure;
    EXPECT_EQ(TextInserter::chordFor(reader->frontWindow()->windowClass), t.chord);
    // One just come up may still be drawing its first frames on a loaded machine, where a
    // person's has long been idle: those that ask for the clipboard's types on every change
    // have settled once they ask.
    if (TextInserter::asksTypesBeforePasting(reader->frontWindow()->windowClass)) {
        const quint64 before = clipboard->focusTypeRequestCount().value_or(0);
        clipboard->writeText(QStringLiteral("sonda"));
        ASSERT_TRUE(spinUntil(
            [&] { return clipboard->focusTypeRequestCount().value_or(0) > before; }, kPatience));
    }

    ClipboardData persons;
    persons.set(QStringLiteral("text/plain"), QByteArrayLiteral("cópia da pessoa"));
    ClipboardData selected;
    selected.set(QStringLiteral("text/plain"), QByteArrayLiteral("seleção da pessoa"));
    clipboard->write(persons);
    clipboard->writePrimary(selected);

    const QString text = QStringLiteral("Olá, ditado no terminal — ação ✓");
    std::optional<TextInserterError> leftToPerson;
    try {
        await(TextInserter::insert(text));
    } catch (const TextInserterError& e) {
        // The keystroke went out: the text is left to the person, never failed.
        ASSERT_FALSE(e.isFailure()) << e.message().toStdString();
        leftToPerson = e;
    }
    if (leftToPerson) {
        // A terminal starved of the processor may ask for the text only after the paste has
        // stopped waiting. The person is told the terminal's own keys, and the text waits on the
        // clipboard for them; if the terminal pastes late, it pastes the text, once.
        EXPECT_TRUE(leftToPerson->message().endsWith(QStringLiteral("cole com ") +
                                                     PasteChords::name(t.chord)))
            << leftToPerson->message().toStdString();
        EXPECT_EQ(clipboard->read().value(QStringLiteral("text/plain")), text.toUtf8());
        spinUntil([&] { return !written().isEmpty(); }, kPatience);
        EXPECT_TRUE(written().isEmpty() || written() == text.toUtf8()) << written().toStdString();
        return;
    }
    EXPECT_TRUE(spinUntil([&] { return written() == text.toUtf8(); }, kPatience))
        << written().toStdString();
    EXPECT_EQ(clipboard->read().value(QStringLiteral("text/plain")), persons.value("text/plain"));
    EXPECT_EQ(clipboard->readPrimary().value(QStringLiteral("text/plain")),
              selected.value("text/plain"));
}

INSTANTIATE_TEST_SUITE_P(
    RealTerminals, TerminalPaste,
    ::testing::Values(
        Terminal{.name = "xterm",
                 .program = "xterm",
                 .arguments = {QStringLiteral("-e")},
                 .windowClass = "XTerm",
                 .chord = PasteChord::shiftInsert},
        Terminal{.name = "urxvt",
                 .program = "urxvt",
                 .arguments = {QStringLiteral("-e")},
                 .windowClass = "URxvt",
                 .chord = PasteChord::shiftInsert},
        Terminal{.name = "xfce4_terminal",
                 .program = "xfce4-terminal",
                 .arguments = {QStringLiteral("--disable-server"), QStringLiteral("-x")},
                 .windowClass = "Xfce4-terminal",
                 .chord = PasteChord::controlShiftV},
        Terminal{.name = "gnome_terminal",
                 .program = "gnome-terminal",
                 .arguments = {QStringLiteral("--app-id"), gnomeTerminalID, QStringLiteral("--")},
                 .windowClass = "Gnome-terminal",
                 .chord = PasteChord::controlShiftV,
                 .server = {QStringLiteral("/usr/libexec/gnome-terminal-server"),
                            QStringLiteral("--app-id"), gnomeTerminalID},
                 .busName = gnomeTerminalID},
        Terminal{.name = "konsole",
                 .program = "konsole",
                 .arguments = {QStringLiteral("--nofork"), QStringLiteral("-e")},
                 .windowClass = "konsole",
                 .chord = PasteChord::controlShiftV},
        Terminal{.name = "gnome_console",
                 .program = "kgx",
                 .arguments = {QStringLiteral("--")},
                 .windowClass = "kgx",
                 .chord = PasteChord::controlShiftV},
        Terminal{.name = "terminator",
                 .program = "terminator",
                 .arguments = {QStringLiteral("-x")},
                 .windowClass = "Terminator",
                 .chord = PasteChord::controlShiftV},
        Terminal{.name = "alacritty",
                 .program = "alacritty",
                 .arguments = {QStringLiteral("-e")},
                 .windowClass = "Alacritty",
                 .chord = PasteChord::controlShiftV},
        Terminal{.name = "kitty",
                 .program = "kitty",
                 .arguments = {},
                 .windowClass = "kitty",
                 .chord = PasteChord::controlShiftV},
        Terminal{.name = "st",
                 .program = "stterm",
                 .arguments = {QStringLiteral("-e")},
                 .windowClass = "st-256color",
                 .chord = PasteChord::controlShiftV}),
    [](const ::testing::TestParamInfo<Terminal>& info) { return std::string(info.param.name); });

// The owner of the primary selection is hung: reading what it held, to put it back afterwards,
// must not hold up this thread, and the paste goes ahead without it.
TEST_F(TerminalPaste, AHungSelectionOwnerHoldsNothingUp) {
    ASSERT_TRUE(windowManager.isRunning());
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) NOLVEA_MISSING("xclip");
    const Terminal xterm{.name = "xterm",
                         .program = "xterm",
                         .arguments = {QStringLiteral("-e")},
                         .windowClass = "XTerm",
                         .chord = PasteChord::shiftInsert};
    const std::string failure = start(xterm);
    ASSERT_TRUE(failure.empty()) << failure;
    ClipboardData persons;
    persons.set(QStringLiteral("text/plain"), QByteArrayLiteral("cópia da pessoa"));
    clipboard->write(persons);
    const quint64 ours = clipboard->primaryChangeCount();
    other.start(QStringLiteral("xclip"), {"-i", "-quiet", "-selection", "primary"});
    other.write("seleção de um programa parado");
    other.closeWriteChannel();
    ASSERT_TRUE(spinUntil([&] { return clipboard->primaryChangeCount() != ours; }, kPatience));
    ::kill(pid_t(other.processId()), SIGSTOP);
    ASSERT_TRUE(spinUntil([&] { return processState(other.processId()) == 'T'; }, kPatience));

    const QString text = QStringLiteral("ditado apesar do dono parado");
    const quint64 held = clipboard->primaryChangeCount();
    auto insertion = TextInserter::insert(text);
    // Back here while the hung program is still asked: the text has not taken its place yet.
    EXPECT_EQ(clipboard->primaryChangeCount(), held);
    EXPECT_TRUE(running(other.processId()));
    await(std::move(insertion));
    EXPECT_TRUE(spinUntil([&] { return written() == text.toUtf8(); }, kPatience))
        << written().toStdString();
    EXPECT_EQ(clipboard->read().value(QStringLiteral("text/plain")), persons.value("text/plain"));
}

// A clipboard manager asks for every new entry: its asking is no paste, in a window that takes
// none.
TEST_F(TerminalPaste, AClipboardManagerAskingForTheTextIsNoPaste) {
    ASSERT_TRUE(windowManager.isRunning());
    for (const char* program : {"parcellite", "xmessage"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            NOLVEA_MISSING(program);
    other.setProcessEnvironment(environment());
    other.start(QStringLiteral("parcellite"), {"-n"}); // no tray icon; its defaults otherwise
    // Once it asks for what this process puts on the clipboard, it is watching.
    ASSERT_TRUE(spinUntil(
        [&] {
            const quint64 before = clipboard->requestCount().value();
            clipboard->writeText(QStringLiteral("para o gerenciador"));
            return spinUntil([&] { return clipboard->requestCount().value() > before; }, 2000);
        },
        kPatience));
    terminal.start(QStringLiteral("xmessage"), {"janela que não cola"});
    ASSERT_EQ(toFront(QStringLiteral("Xmessage")), "");

    const quint64 before = clipboard->requestCount().value();
    try {
        await(TextInserter::insert(QStringLiteral("ditado que ninguém colou")));
        ADD_FAILURE() << "a paste nobody took counted as done";
    } catch (const TextInserterError& e) {
        EXPECT_EQ(e.kind(), TextInserterError::Kind::notTaken);
        EXPECT_EQ(e.message(),
                  QStringLiteral("Texto copiado — cole com Ctrl+V (num terminal, Ctrl+Shift+V)"));
    }
    // It did ask for the text.
    EXPECT_TRUE(spinUntil([&] { return clipboard->requestCount().value() > before; }, kPatience));
}

} // namespace

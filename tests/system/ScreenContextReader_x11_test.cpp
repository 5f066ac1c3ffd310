/*
 * Tests screen-context capture on a live X11 desktop. The front application comes from an EWMH
 * reader and its text from an AT-SPI reader; both are installed before each test and removed after
 * it. Each test starts a helper application, focuses it, and waits until a capture names its
 * process before checking any fields. The cases cover accessibility switched off, selections and
 * text before the caret, a stopped application whose text arrives late, and a missing display.
 */
#include "system/ScreenContextReader.h"

#include "platform/AccessibilityReader.h"
#include "platform/FrontWindowReader.h"
#include "platform/Platform.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/EwmhFrontWindowReader.h"
#include "support/Async.h"
#include "support/FrontApp.h"
#include "support/Missing.h"
#include "support/ProcessState.h"

#include <QFile>
#include <gtest/gtest.h>

#include <signal.h>

using namespace nolvea;
using namespace nolvea::test;
using nolvea::test::await;

namespace {

class ScreenContextReaderX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AtspiAccessibilityReader::busRuns()) NOLVEA_MISSING("the accessibility bus");
        Platform::install<FrontWindowReader>(std::make_shared<EwmhFrontWindowReader>());
        Platform::install<AccessibilityReader>(std::make_shared<AtspiAccessibilityReader>());
    }
    void TearDown() override {
        // Accessibility is switched off again so that the next test does not inherit it.
        AtspiAccessibilityReader::setEnabled(false);
        Platform::uninstall<FrontWindowReader>();
        Platform::uninstall<AccessibilityReader>();
    }

    // Brings the application to the front and waits until a snapshot names it.
    void bringToFront(FrontApp& app) {
        ASSERT_TRUE(app.isReady());
        app.focus();
        // Focus changes asynchronously, so captures repeat until one reports the helper's process
        // at the front.
        ASSERT_TRUE(spinUntil(
            [&] { return ScreenContextReader::capture().context().processID == app.pid(); }));
    }
};

TEST_F(ScreenContextReaderX11, WithoutAccessibilityOnlyTheApplicationIsKnown) {
    // With accessibility off, the window class is still known, but title, selection and text stay
    // empty even though a selection is made.
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(false));
    FrontApp app({.windowClass = "NolveaSlackTeste", .title = "Conversa — equipe"});
    bringToFront(app);
    app.setText("olá mundo");
    app.select(4, 5);
    const ScreenContext context = await(ScreenContextReader::capture().completed());
    EXPECT_EQ(context.appName, "NolveaSlackTeste");
    EXPECT_EQ(context.bundleID, "NolveaSlackTeste");
    EXPECT_EQ(context.processID, app.pid());
    EXPECT_EQ(context.windowTitle, "");
    EXPECT_EQ(context.selectedText, "");
    EXPECT_EQ(context.textBeforeCursor, "");
    // The kind here comes from the window class alone.
    EXPECT_EQ(context.appKind(), "chat (tom conversacional)");
}

TEST_F(ScreenContextReaderX11, TheFocusedFieldGivesTheSelectionAndTheTextBeforeIt) {
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(true));
    FrontApp app({.windowClass = "NolveaNotesTeste", .title = "Notas — ação"});
    bringToFront(app);

    // A thousand characters, to exercise the 300-character cap on the text before the caret.
    const QString thousand = QString("0123456789").repeated(100);
    const QString emoji = QString::fromUtf8("😀😀ab");
    struct Case {
        const char* name;
        QString text;
        int start;
        int length; // 0: only the caret
        QString selected;
        QString before;
    };
    // A caret at 1000 yields only the last 300 characters, while a 1000-character selection comes
    // back whole. The caret at 4 sits right after the two emoji, since each emoji is two UTF-16
    // units.
    const QList<Case> cases{
        {"a selection", "Olá mundo, tudo bem?", 4, 5, "mundo", QString::fromUtf8("Olá ")},
        {"the caret at the start", "abc", 0, 0, "", ""},
        {"the caret at the end", "abc", 3, 0, "", "abc"},
        {"a thousand characters before the caret", thousand, 1000, 0, "", thousand.right(300)},
        {"a long selection stays whole", thousand + "x", 0, 1000, thousand, ""},
        {"characters outside the basic plane count twice", emoji + "cd", 4, 0, "", emoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.setText(c.text);
        if (c.length > 0)
            app.select(c.start, c.length);
        else
            app.setCaret(c.start);
        ScreenContext context;
        // Retries for up to 5000 ms because the accessibility text can lag behind the change just
        // made; on failure, the last values read are printed.
        EXPECT_TRUE(spinUntil(
            [&] {
                context = await(ScreenContextReader::capture().completed());
                return context.selectedText == c.selected && context.textBeforeCursor == c.before;
            },
            5000))
            << context.selectedText.toStdString() << " | "
            << context.textBeforeCursor.toStdString();
        EXPECT_EQ(context.windowTitle, QString::fromUtf8("Notas — ação"));
        EXPECT_EQ(context.bundleID, "NolveaNotesTeste");
        EXPECT_EQ(context.processID, app.pid());
        EXPECT_EQ(context.appKind(), "documento/notas");
    }
}

// An application that does not answer (here: stopped) holds up nothing: the snapshot names it
// at once, stays incomplete while the application is silent, and its text completes that
// same snapshot once it answers.
TEST_F(ScreenContextReaderX11, AnApplicationAnsweringLateCompletesTheSnapshot) {
    ASSERT_TRUE(AtspiAccessibilityReader::setEnabled(true));
    FrontApp app({.windowClass = "NolveaNotesTeste", .title = "Notas"});
    bringToFront(app);
    app.setText("Olá mundo");
    struct Resume {
        qint32 pid;
        ~Resume() { ::kill(pid_t(pid), SIGCONT); }
    } resume{app.pid()};
    ASSERT_EQ(::kill(pid_t(app.pid()), SIGSTOP), 0);
    // Waits until the process state reads 'T' (stopped) before capturing.
    ASSERT_TRUE(spinUntil([&] { return processState(app.pid()) == 'T'; }));

    const ScreenSnapshot snapshot = ScreenContextReader::capture();
    // The window manager supplies the identity, so it is known even while the process cannot
    // answer.
    EXPECT_EQ(snapshot.context().processID, app.pid());
    EXPECT_EQ(snapshot.context().bundleID, "NolveaNotesTeste");
    // It cannot complete while the application is stopped; the loop runs meanwhile, so the
    // question reaches the application.
    EXPECT_FALSE(spinUntil([&] { return snapshot.isComplete(); }, 500));

    ASSERT_EQ(::kill(pid_t(app.pid()), SIGCONT), 0);
    // This is the same snapshot as before, not a new capture; it completes once the process runs
    // again.
    const ScreenContext whole = await(snapshot.completed());
    EXPECT_EQ(whole.textBeforeCursor, QString::fromUtf8("Olá mundo"));
    EXPECT_EQ(whole.windowTitle, "Notas");
    EXPECT_EQ(whole.processID, app.pid());
}

TEST_F(ScreenContextReaderX11, WithoutX11TheSnapshotIsEmpty) {
    const QByteArray display = qgetenv("DISPLAY");
    // A fresh reader is installed after DISPLAY is unset, and DISPLAY is restored before any check
    // runs.
    qunsetenv("DISPLAY");
    Platform::install<FrontWindowReader>(std::make_shared<EwmhFrontWindowReader>());
    const ScreenContext context = await(ScreenContextReader::capture().completed());
    qputenv("DISPLAY", display);
    // With no display, the context is empty: process 0 and empty names.
    EXPECT_EQ(context.processID, 0);
    EXPECT_EQ(context.appName, "");
    EXPECT_EQ(context.windowTitle, "");
}

} // namespace

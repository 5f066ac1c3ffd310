/*
 * Drives WindowManager through real Qt widgets. Each kind of window is shown once and reused while
 * it stays open, and a new centred one is built after closing releases the old one. The activation
 * policy must be regular while any managed window is open and accessory otherwise, with one change
 * signal per transition. Closes only show up after settle() flushes deferred deletions, so each
 * test calls it between closing a window and asking the manager about it. The last test walks
 * every settings section and onboarding step to check the font and link styling of every visible
 * text widget.
 */
#include "core/AIProvider.h"
#include "core/AppSettings.h"
#include "support/Async.h"
#include "support/Missing.h"
#include "ui/kit/motion/FrameClock.h"
#include "ui/kit/tokens/Brand.h"
#include "ui/kit/tokens/BrandFont.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/WindowManager.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace nolvea;
using Kind = WindowManager::Kind;
using Policy = WindowManager::ActivationPolicy;

namespace {

// processEvents() alone does not run deleteLater() requests, so deferred deletions are sent first.
// Closed windows are then destroyed, and the manager's lookups return null.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(WindowManager, OneWindowOfEachKindBroughtToTheFront) {
    WindowManager wm;
    EXPECT_EQ(wm.activationPolicy(), Policy::accessory);
    wm.show(Kind::settings);
    QWidget* first = wm.window(Kind::settings);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Ajustes da Nolvea");
    EXPECT_EQ(wm.activationPolicy(), Policy::regular);
    // An arbitrary offset makes it visible whether the second show() re-centres the window.
    first->move(first->pos() + QPoint(37, 11));
    const QPoint moved = first->pos();
    wm.show(Kind::settings);
    EXPECT_EQ(wm.window(Kind::settings), first) << "no second settings window";
    EXPECT_EQ(first->pos(), moved) << "re-focusing does not re-centre";
    // Counting top-level widgets by title catches a second window that the manager might have made
    // without tracking it.
    int settingsWindows = 0;
    for (auto* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Ajustes da Nolvea") ++settingsWindows;
    EXPECT_EQ(settingsWindows, 1);
}

TEST(WindowManager, PolicyFollowsTheOpenWindows) {
    WindowManager wm;
    QSignalSpy changes(&wm, &WindowManager::activationPolicyChanged);
    wm.show(Kind::settings);
    wm.show(Kind::onboarding);
    // Only the first show() moves accessory to regular; the second leaves the policy as it is and
    // emits nothing, so the count is 1.
    EXPECT_EQ(changes.count(), 1);
    wm.window(Kind::settings)->close();
    settle();
    EXPECT_EQ(wm.window(Kind::settings), nullptr);
    EXPECT_EQ(wm.activationPolicy(), Policy::regular) << "onboarding is still open";
    wm.window(Kind::onboarding)->close();
    settle();
    EXPECT_EQ(wm.activationPolicy(), Policy::accessory);
    // Closing settings kept the policy regular, and closing onboarding returned it to accessory:
    // two transitions in all.
    EXPECT_EQ(changes.count(), 2);
    wm.didClose(Kind::settings); // nothing open: nothing happens
    EXPECT_EQ(changes.count(), 2);
}

TEST(WindowManager, FinishingOnboardingClosesItsWindow) {
    WindowManager wm;
    wm.show(Kind::onboarding);
    auto* view = wm.window(Kind::onboarding)->findChild<OnboardingView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->step(), OnboardingStep::welcome);
    // Finishing from inside the view is enough to close the window; the manager is never told
    // directly.
    view->finish();
    settle();
    EXPECT_EQ(wm.window(Kind::onboarding), nullptr);
    EXPECT_EQ(wm.activationPolicy(), Policy::accessory);
}

TEST(WindowManager, ReopenedWindowIsFreshAndCentred) {
    WindowManager wm;
    wm.show(Kind::settings);
    QPointer<QWidget> first = wm.window(Kind::settings);
    const QPoint centred = first->pos();
    first->move(centred + QPoint(50, 50));
    first->close();
    settle();
    // QPointer nulls itself when its widget is deleted, which shows the window was destroyed
    // rather than merely hidden.
    EXPECT_TRUE(first.isNull()) << "the closed window is released";
    wm.show(Kind::settings);
    QWidget* second = wm.window(Kind::settings);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pos(), centred);
    ASSERT_NE(second->findChild<SettingsView*>(), nullptr);
    // A fresh SettingsView starts on the general section, so no state from the closed window
    // carries over.
    EXPECT_EQ(second->findChild<SettingsView*>()->section(), SettingsView::Section::general);
}

TEST(WindowManager, SizesPerKind) {
    WindowManager wm;
    wm.show(Kind::onboarding);
    wm.show(Kind::settings);
    QWidget* onboarding = wm.window(Kind::onboarding);
    QWidget* settings = wm.window(Kind::settings);
    EXPECT_EQ(onboarding->windowTitle(), "Boas-vindas à Nolvea");
    EXPECT_EQ(onboarding->size(), QSize(780, 660));
    EXPECT_EQ(onboarding->minimumSize(), onboarding->maximumSize()) << "not resizable";
    EXPECT_EQ(settings->size(), QSize(760, 560));
    EXPECT_EQ(settings->minimumSize(), QSize(608, 448));
    settings->resize(100, 100);
    // A resize below the minimum is clamped, so 100x100 becomes 608x448.
    EXPECT_EQ(settings->size(), QSize(608, 448));
    EXPECT_EQ(onboarding->palette().color(QPalette::Window),
              QColor::fromRgbF(0.043f, 0.043f, 0.071f));
}

// Every picker, field and text of both windows in the brand face (code aside), and their links
// in the accent without the platform's underline.
TEST(WindowManager, BothWindowsSpeakTheBrandFaceAndTheirLinksTheAccent) {
    const QString fonts = QStringLiteral(NOLVEA_SOURCE_DIR "/share/nolvea/fonts");
    if (!QFile::exists(fonts + "/InterTight_600SemiBold.ttf"))
        NOLVEA_MISSING("the brand faces (run scripts/setup)");
    BrandFont::registerFrom({fonts});
    // These guard objects restore the shared singletons when the scope ends, including the early
    // return of a failed ASSERT, so later tests see the defaults.
    const struct Forget {
        ~Forget() { BrandFont::forget(); }
    } forget;
    // A provider with a key page: its link is on the AI pane.
    AppSettings::shared().setAiProvider(AIProvider::openRouter);
    const struct Forgo {
        ~Forgo() { AppSettings::shared().setAiProvider(AIProvider::lmStudio); }
    } provider;

    int checked = 0;
    int links = 0;
    auto check = [&](QWidget* root, const std::string& where) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            // Widgets hidden within the current section or step are skipped; only what the root
            // would show counts.
            if (!w->isVisibleTo(root)) continue;
            auto* label = qobject_cast<QLabel*>(w);
            // A label counts only when it shows non-empty text rather than an image; combo boxes
            // and line edits always count.
            const bool text = label ? !label->text().isEmpty() && label->pixmap().isNull()
                                    : qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
            // Monospaced text, whether flagged fixed-pitch or resolving to the system fixed font,
            // is exempt from the brand face.
            if (!text || w->font().fixedPitch() ||
                QFontInfo(w->font()).family() ==
                    QFontDatabase::systemFont(QFontDatabase::FixedFont).family())
                continue;
            ++checked;
            EXPECT_EQ(QFontInfo(w->font()).family().toStdString(), BrandFont::kFamily)
                << where << ": " << w->metaObject()->className() << " "
                << (label ? label->text() : w->accessibleName()).left(40).toStdString();
            if (!label || !label->text().contains("<a ")) continue;
            ++links;
            QTextDocument shown;
            shown.setHtml(label->text());
            QTextCursor at(&shown);
            // A cursor reports the format of the character before it, so one step forward gives
            // the format of the label's first shown character.
            at.movePosition(QTextCursor::NextCharacter);
            EXPECT_FALSE(at.charFormat().fontUnderline()) << where;
            EXPECT_EQ(at.charFormat().foreground().color(), Brand::roxoTexto()) << where;
        }
    };

    // The guard below switches reduced motion off again on every exit, because the shared clock
    // outlives this test.
    FrameClock::shared().setReduceMotion(true);
    const struct Still {
        ~Still() { FrameClock::shared().setReduceMotion(false); }
    } still;
    WindowManager wm;
    wm.show(Kind::settings);
    auto* settings = wm.window(Kind::settings)->findChild<SettingsView*>();
    ASSERT_NE(settings, nullptr);
    for (SettingsSection section : SettingsSections::allCases()) {
        settings->setSection(section);
        // Settling after each switch lets the section's widgets be built and shown before they are
        // inspected.
        settle();
        check(settings, SettingsSections::rawValue(section).toStdString());
    }
    wm.show(Kind::onboarding);
    auto* onboarding = wm.window(Kind::onboarding)->findChild<OnboardingView*>();
    ASSERT_NE(onboarding, nullptr);
    for (OnboardingStep step : {OnboardingStep::welcome, OnboardingStep::name,
                                OnboardingStep::permissions, OnboardingStep::hotkey,
                                OnboardingStep::ai, OnboardingStep::google, OnboardingStep::done}) {
        onboarding->go(step);
        settle();
        check(onboarding, "onboarding " + std::to_string(int(step)));
    }
    // A floor on the count stops the walk from passing by matching almost nothing.
    EXPECT_GT(checked, 50);
    EXPECT_GE(links, 1) << "the key page of the provider";
}

} // namespace

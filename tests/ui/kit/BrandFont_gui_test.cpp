/*
 * Tests where the brand typeface comes from and how it registers. Without it, a fallback family
 * with the requested weight is used. Given a list of folders, registration takes the faces from
 * the first folder holding the semibold face, matching extensions in any case. Once available,
 * later calls are ignored, and forget removes the faces from the process font database. The folder
 * list is absolute, starts beside the executable and never uses the working directory. The font
 * files are copied from a package in the source tree into folders under the test home; the
 * Wordmark test checks its text, tracking and font.
 */
#include "support/Missing.h"
#include "support/TestEnvironment.h"
#include "ui/brand/Wordmark.h"
#include "ui/kit/tokens/BrandFont.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

const QString kFonts = QStringLiteral(
    NOLVEA_SOURCE_DIR "/third_party/node/node_modules/@expo-google-fonts/inter-tight");

// Copies each package file into the folder under a new name; an empty list leaves an empty folder.
QString folderWith(const QString& name, const QList<QPair<QString, QString>>& files) {
    const QString dir = test::home() + "/fonts-" + name;
    QDir().mkpath(dir);
    for (const auto& [from, to] : files)
        QFile::copy(kFonts + "/" + from, dir + "/" + to);
    return dir;
}

// Registration is for the whole process, so the steps run in order here, from and back to a
// process without the faces.
TEST(BrandFont, FallsBackThenRegistersFromTheFirstFolderWithTheSemiboldFace) {
    if (!QFile::exists(kFonts + "/600SemiBold/InterTight_600SemiBold.ttf"))
        NOLVEA_MISSING("the brand font package (run scripts/setup)");
    // Forgetting first makes the test start without the faces whatever ran before. The guard's
    // destructor forgets again on every exit, including an ASSERT that returns early.
    BrandFont::forget();
    const struct Forget {
        ~Forget() { BrandFont::forget(); }
    } forget;

    ASSERT_FALSE(BrandFont::isAvailable());
    const QFont fallback = BrandFont::font(BrandFont::Face::semiBold, 14.5, QFont::DemiBold);
    EXPECT_NE(fallback.family(), BrandFont::kFamily);
    // The fallback keeps the requested weight even though the family differs.
    EXPECT_EQ(fallback.weight(), QFont::DemiBold);

    const QString missing = test::home() + "/no-such-folder";
    const QString noFonts = folderWith("none", {});
    // A file that is not a font, so this folder exists but offers no face.
    QFile readme(noFonts + "/LEIA.txt");
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    const QString onlyRegular =
        folderWith("regular", {{"400Regular/InterTight_400Regular.ttf", "Regular.ttf"}});
    // Capital extensions count too.
    const QString semibold = folderWith(
        "semibold", {{"600SemiBold/InterTight_600SemiBold.ttf", "InterTight-SemiBold.TTF"},
                     {"800ExtraBold/InterTight_800ExtraBold.ttf", "InterTight-ExtraBold.OTF"}});

    // None of these three folders holds the semibold face: one is missing, one is empty and one
    // has only the regular face.
    BrandFont::registerFrom({missing, noFonts, onlyRegular});
    EXPECT_FALSE(BrandFont::isAvailable()) << "other faces alone do not make it available";

    BrandFont::registerFrom({missing, noFonts, onlyRegular, semibold});
    EXPECT_TRUE(BrandFont::isAvailable());

    const QFont semi = BrandFont::font(BrandFont::Face::semiBold, 14.5, QFont::DemiBold);
    // QFontInfo reports the font actually matched, not the requested one, so this proves the
    // registered face is used.
    EXPECT_EQ(QFontInfo(semi).family(), BrandFont::kFamily);
    EXPECT_EQ(QFontInfo(semi).styleName(), "SemiBold");
    const QFont extra = BrandFont::font(BrandFont::Face::extraBold, 30, QFont::Black);
    // The extra-bold face was registered from the same folder as the semibold one.
    EXPECT_EQ(QFontInfo(extra).styleName(), "ExtraBold");

    // Once available, a later call looks at no folder (a broken one would not matter).
    BrandFont::registerFrom({"/proc/self/fd/does-not-exist"});
    EXPECT_TRUE(BrandFont::isAvailable());

    // Forgotten, the faces are gone from the process too.
    BrandFont::forget();
    EXPECT_FALSE(BrandFont::isAvailable());
    // The font database itself no longer lists the family, not just the availability flag.
    EXPECT_FALSE(QFontDatabase::families().contains(BrandFont::kFamily));
}

// A font file in whatever folder the program is started from must not be taken in.
TEST(BrandFont, LooksOnlyBesideTheProgramAndInTheInstallPrefix) {
    const QString cwd = test::home() + "/elsewhere";
    // A decoy folder with the same tail under the working directory, which must not appear in the
    // list.
    QDir().mkpath(cwd + "/share/nolvea/fonts");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    const QStringList folders = BrandFont::folders();
    // The working directory is restored before any assertion, so a failure does not leave the
    // process elsewhere.
    QDir::setCurrent(before);
    ASSERT_FALSE(folders.isEmpty());
    // The first candidate is resolved from the executable's folder: its parent's
    // share/nolvea/fonts.
    EXPECT_EQ(folders.first(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/nolvea/fonts"));
    for (const QString& folder : folders) {
        EXPECT_FALSE(folder.startsWith(cwd)) << folder.toStdString();
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
        EXPECT_TRUE(folder.endsWith("/share/nolvea/fonts")) << folder.toStdString();
    }
}

TEST(Wordmark, TextFontAndTracking) {
    EXPECT_EQ(Wordmark::text(), "Nolvea");
    // At size 40 the tracking is −0.6, and the font below carries it as absolute letter spacing.
    EXPECT_DOUBLE_EQ(Wordmark::tracking(40), -0.6);
    const QFont f = Wordmark::fontFor(40);
    EXPECT_EQ(f.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(f.letterSpacing(), -0.6, 1.0 / 64); // Qt keeps 26.6 fixed point
    Wordmark mark(40, Qt::black);
    EXPECT_EQ(mark.accessibleName(), "Nolvea");
    EXPECT_GT(mark.sizeHint().width(), 40);
}

} // namespace

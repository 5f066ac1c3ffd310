// The drawing modes run as the real program on the offscreen platform: the files they write,
// their pixel sizes, a few pixels of the right views, the user's files left alone, and every
// file they could not write named.
#include "DevRun.h"

#include "core/HistoryStore.h"
#include "support/TestEnvironment.h"
#include "ui/preview/DMGBackground.h"
#include "ui/preview/PreviewScenes.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nolvea;
using test::runNolvea;

namespace {

QProcessEnvironment offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Every file below `folder` with a digest of its bytes.
QMap<QString, QByteArray> contents(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(path.mid(folder.size()),
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// A file size limit of zero: no byte can be written, whoever runs the program (even root).
const QStringList kNoBytes{"sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$@\"", "sh"};

// The pill's glass in its ink: a dark well below the pale aurora.
bool ink(QRgb px) {
    return qRed(px) < 80 && qGreen(px) < 80 && qBlue(px) < 100 && qAlpha(px) == 255;
}

bool dark(QRgb px) {
    return qRed(px) < 40 && qGreen(px) < 40 && qBlue(px) < 40 && qAlpha(px) == 255;
}

// Where a picture has colour: the brand mark's gradient and the purple buttons, on a page
// whose words are black and grey.
QRect colouredArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).hsvSaturation() > 120) area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

// Homes with settings and a history, one with a name and one of a first run without: the
// previews read them and change neither, and two runs draw the same pictures.
TEST(RenderPreviews, WritesTheThirtyFivePicturesAlikeEachTimeAndLeavesTheHomeAlone) {
    HistoryStore& history = HistoryStore::shared();
    history.add(HistoryEntry::make(HistoryEntry::Kind::dictation, "Kate", "bom dia", "Bom dia!"));
    history.add(HistoryEntry::make(HistoryEntry::Kind::agent, "", "que horas são", "São 14h."));
    history.flush();
    const struct Case {
        const char* home;
        QString userName;
    } cases[] = {{"named", QStringLiteral("Camila")}, {"first run", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        test::configureSetting(QStringLiteral("userName"), c.userName);
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const auto configBefore = contents(config);
        const auto dataBefore = contents(data);
        ASSERT_FALSE(configBefore.isEmpty());
        ASSERT_FALSE(dataBefore.isEmpty());

        QTemporaryDir out;
        const QString folder = out.path() + "/novo/previas"; // its parents made on the way
        const test::DevRun run = runNolvea({"--render-previews", folder}, offscreen());
        ASSERT_EQ(run.status, 0) << run.errors.toStdString();
        EXPECT_EQ(run.lines, QStringList{"Prévias salvas em " + folder});

        const QList<PreviewScenes::Picture> pictures = PreviewScenes::pictures();
        ASSERT_EQ(pictures.size(), 35);
        QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
        QStringList expected;
        for (const auto& p : pictures)
            expected << p.name;
        expected.sort();
        EXPECT_EQ(written, expected);
        for (const auto& p : pictures) {
            const QImage image(folder + '/' + p.name);
            // The tray window's picture grows with its column; every other has its size.
            if (p.kind == PreviewScenes::Kind::menu) {
                EXPECT_EQ(image.width(), p.points.width() * 2);
                EXPECT_GE(image.height(), p.points.height() * 2);
            } else {
                EXPECT_EQ(image.size(), p.points * 2) << p.name.toStdString();
            }
        }

        EXPECT_EQ(contents(config), configBefore);
        EXPECT_EQ(contents(data), dataBefore);

        // A second run draws every picture as the first did.
        const QString again = out.path() + "/de-novo";
        ASSERT_EQ(runNolvea({"--render-previews", again}, offscreen()).status, 0);
        const auto first = contents(folder);
        const auto second = contents(again);
        for (auto it = first.begin(); it != first.end(); ++it)
            EXPECT_EQ(second.value(it.key()), it.value()) << it.key().toStdString();
        if (c.userName.isEmpty()) continue;

        // The pill: its glass in the live ink, low in the middle of the picture, the aurora
        // above it.
        const QImage pill =
            QImage(folder + "/5-sucesso.png").convertToFormat(QImage::Format_ARGB32);
        const int pillY = (300 - 14 - 20) * 2;
        EXPECT_TRUE(ink(pill.pixel(640, pillY))) << std::hex << pill.pixel(640, pillY);
        EXPECT_FALSE(ink(pill.pixel(640, 200))) << std::hex << pill.pixel(640, 200);
        EXPECT_FALSE(ink(pill.pixel(40, pillY))) << std::hex << pill.pixel(40, pillY);
        // The island: black below the 32-point hardware notch, where only the island reaches.
        const QImage island =
            QImage(folder + "/notch-1-parado.png").convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(dark(island.pixel(760, 35 * 2))) << std::hex << island.pixel(760, 70);
        EXPECT_FALSE(dark(island.pixel(760, 200 * 2)));
        EXPECT_FALSE(dark(island.pixel(100, 35 * 2))); // the menu bar beside it
        // The tray window: its column on the window's dark backing, where the backdrop is pale.
        const QImage menu = QImage(folder + "/menu.png").convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(dark(menu.pixel(6, menu.height() / 2))) << std::hex << menu.pixel(6, 460);
        // The welcome and done pages: the mark above the middle, the button at the foot.
        for (const char* page : {"/onboarding-0-welcome.png", "/onboarding-6-done.png"}) {
            SCOPED_TRACE(page);
            const QImage image = QImage(folder + page);
            const QRect coloured = colouredArea(image);
            EXPECT_NEAR(coloured.center().x(), image.width() / 2, image.width() / 40);
            EXPECT_LT(coloured.top(), image.height() / 4);
            EXPECT_GT(coloured.bottom(), image.height() * 4 / 5);
            EXPECT_LT(coloured.bottom(), image.height() - 20);
        }
        // The logo strip: a black block in the middle, transparent at the ends.
        const QImage logo =
            QImage(folder + "/logo-estados.png").convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(logo.pixel(1, 1)), 0);
        EXPECT_TRUE(dark(logo.pixel(760, 10)));
    }
}

TEST(RenderPreviews, AnUnwritableFolderFailsAndNamesEveryPicture) {
    QTemporaryDir out;
    const test::DevRun run =
        runNolvea({"--render-previews", out.path()}, offscreen(), {}, kNoBytes);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.lines, QStringList{"Prévias salvas em " + out.path()});
    for (const auto& p : PreviewScenes::pictures())
        EXPECT_TRUE(
            run.errors.contains("Não deu para gravar " + p.name + " em " + out.path() + "."))
            << p.name.toStdString();
}

TEST(RenderDMGBackground, WritesBothScalesAndNamesWhatItCouldNotWrite) {
    QTemporaryDir out;
    const QString folder = out.path() + "/a/b";
    test::DevRun run = runNolvea({"--render-dmg-background", folder}, offscreen());
    EXPECT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_EQ(QImage(folder + "/fundo.png").size(), QSize(660, 470));
    EXPECT_EQ(QImage(folder + "/fundo@2x.png").size(), QSize(1320, 940));

    // Into the same folder again, with no byte writable: the old files stay, both are named.
    run = runNolvea({"--render-dmg-background", folder}, offscreen(), {}, kNoBytes);
    EXPECT_EQ(run.status, 1);
    for (const auto& f : DMGBackground::files())
        EXPECT_TRUE(run.errors.contains("Não deu para gravar " + f.name + " em " + folder + "."))
            << run.errors.toStdString();
    EXPECT_EQ(QImage(folder + "/fundo.png").size(), QSize(660, 470));

    run = runNolvea({"--render-dmg-background", "/dev/null/fundo"}, offscreen());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains("Não deu para gravar fundo.png em /dev/null/fundo."));
    EXPECT_TRUE(run.errors.contains("Não deu para gravar fundo@2x.png em /dev/null/fundo."));
}

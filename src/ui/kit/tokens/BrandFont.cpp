/*
 * Registers the brand font files into Qt's application font database. One process-wide state
 * records the ids added and whether the SemiBold face exists. font() reads that state to choose
 * between the brand faces and the system font, then appends fallback families and converts logical
 * pixels to points. Registration must therefore happen before fonts are requested; forget() undoes
 * it so a later registration can run.
 */
#include "ui/kit/tokens/BrandFont.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace nolvea {

namespace {

// What this process registered, set at start before any screen reads it.
struct Registered {
    bool available = false;
    QList<int> ids;
};

Registered& registered() {
    // Allocated once and never freed, so the state stays valid during static destruction.
    static auto* state = new Registered;
    return *state;
}

bool semiBoldPresent() {
    return QFontDatabase::families().contains(BrandFont::kFamily) &&
           QFontDatabase::styles(BrandFont::kFamily).contains("SemiBold");
}

} // namespace

bool BrandFont::isAvailable() {
    return registered().available;
}

QStringList BrandFont::folders() {
    QStringList out;
    // applicationDirPath() needs an application object; without one only the prefix folder is
    // searched.
    if (QCoreApplication::instance())
        out << QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/nolvea/fonts");
    out << QDir::cleanPath(QString::fromUtf8(buildinfo::kInstallPrefix) + "/share/nolvea/fonts");
    // An application under <prefix>/bin yields the same folder twice.
    out.removeDuplicates();
    return out;
}

void BrandFont::registerFonts() {
    if (isAvailable()) return;
    registerFrom(folders());
}

void BrandFont::registerFrom(const QStringList& folders) {
    Registered& state = registered();
    if (state.available) return;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        const QStringList entries = dir.entryList(QDir::Files, QDir::Unsorted);
        QStringList fonts;
        for (const QString& e : entries) {
            const QString ext = QFileInfo(e).suffix().toLower();
            if (ext == "otf" || ext == "ttf") fonts << dir.filePath(e);
        }
        if (fonts.isEmpty()) continue;
        for (const QString& f : fonts)
            if (const int id = QFontDatabase::addApplicationFont(f); id >= 0) state.ids << id;
        // Checked after each folder. Files from a folder without SemiBold stay registered, with
        // their ids kept for forget(), and the search moves on.
        state.available = semiBoldPresent();
        if (state.available) return;
    }
}

void BrandFont::forget() {
    Registered& state = registered();
    for (const int id : std::as_const(state.ids))
        QFontDatabase::removeApplicationFont(id);
    // Clears both the ids and available, so registerFonts() searches again.
    state = {};
}

QStringList BrandFont::fallbackFamilies() {
    return {QStringLiteral("Noto Sans CJK JP")};
}

void BrandFont::addFallbacks(QFont& font) {
    QStringList families{font.family()};
    for (const QString& f : fallbackFamilies())
        if (!families.contains(f)) families << f;
    font.setFamilies(families);
}

void BrandFont::setPixels(QFont& font, double pixels) {
    double dpi = 96;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (auto* screen = app->primaryScreen()) dpi = screen->logicalDotsPerInchY();
    // Points are 1/72 inch: 16 px at the 96 dpi default gives 12 pt; at 120 dpi it gives 9.6 pt.
    font.setPointSizeF(pixels * 72.0 / dpi);
}

QFont BrandFont::font(Face face, double pixels, QFont::Weight fallbackWeight) {
    QFont f;
    if (isAvailable()) {
        f = QFont(kFamily);
        switch (face) {
        case Face::semiBold:
            // Both the style name and the weight are set, so matching picks the exact registered
            // face.
            f.setStyleName("SemiBold");
            f.setWeight(QFont::DemiBold);
            break;
        case Face::regular:
            f.setStyleName("Regular");
            f.setWeight(QFont::Normal);
            break;
        case Face::extraBold:
            f.setStyleName("ExtraBold");
            f.setWeight(QFont::ExtraBold);
            break;
        }
    } else {
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setWeight(fallbackWeight);
    }
    addFallbacks(f);
    setPixels(f, pixels);
    return f;
}

} // namespace nolvea

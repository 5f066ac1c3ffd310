/*
 * Loads Qt's base catalogue for Brazilian Portuguese from Qt's translations path and installs it
 * on the application.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace nolvea::QtTranslations {

bool install(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Not loaded, so it is freed at once rather than left as a child of app.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace nolvea::QtTranslations

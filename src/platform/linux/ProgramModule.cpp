#include "platform/linux/ProgramModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace nolvea {

QString ProgramModule::defaultFile(const QString& name) {
    // Only the program's own copy: another version's, elsewhere, would not fit it.
    return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/nolvea/") +
                     name)
        .absoluteFilePath();
}

void* ProgramModule::entry(const QString& file, const char* symbol, QString& error) {
    if (!QFileInfo::exists(file)) {
        error = QStringLiteral("%1 não existe").arg(file);
        return nullptr;
    }
    void* module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    void* found = module ? ::dlsym(module, symbol) : nullptr;
    if (!found) error = QString::fromLocal8Bit(::dlerror());
    return found;
}

} // namespace nolvea

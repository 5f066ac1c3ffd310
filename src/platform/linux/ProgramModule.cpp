#include "platform/linux/ProgramModule.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace nolvea {

QString ProgramModule::defaultFile(const QString& name) {
    const QString path = QStringLiteral("/lib/nolvea/") + name;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/..") + path;
    if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
    return QString::fromUtf8(buildinfo::kInstallPrefix) + path;
}

void* ProgramModule::entry(const QString& file, const char* symbol, QString& error) {
    void* module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    void* found = module ? ::dlsym(module, symbol) : nullptr;
    if (!found) error = QString::fromLocal8Bit(::dlerror());
    return found;
}

} // namespace nolvea

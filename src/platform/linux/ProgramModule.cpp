#include "platform/linux/ProgramModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace nolvea {

QString ProgramModule::defaultFile(const QString& name) {
    // Only the program's own copy: another version's, elsewhere, would not fit it. The program's
    // folder comes from the kernel, not from QCoreApplication, whose path is kept in a cache
    // that two threads must not fill at once (a decoder is opened on a transcription's thread).
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(QFileInfo(program).path() + QStringLiteral("/../lib/nolvea/") + name)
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

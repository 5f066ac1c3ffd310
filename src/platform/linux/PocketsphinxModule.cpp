#include "platform/linux/PocketsphinxModule.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace nolvea {

PocketsphinxModule::PocketsphinxModule(QString file)
    : m_file(std::move(file)) {}

QString PocketsphinxModule::defaultFile() {
    const QString name = QStringLiteral("/lib/nolvea/nolvea-pocketsphinx.so");
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/..") + name;
    if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
    return QString::fromUtf8(buildinfo::kInstallPrefix) + name;
}

const PocketsphinxFunctions* PocketsphinxModule::functions() {
    std::call_once(m_once, [this] { load(); });
    return m_loaded ? &m_functions : nullptr;
}

void PocketsphinxModule::load() {
    // Never closed: the decoders live in it until the program ends.
    const QString file = m_file.isEmpty() ? defaultFile() : m_file;
    void* module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    auto entry =
        module ? reinterpret_cast<PocketsphinxEntry>(::dlsym(module, kPocketsphinxEntry)) : nullptr;
    if (!entry) {
        qWarning().noquote() << QStringLiteral(
                                    "Reconhecimento de voz pocketsphinx indisponível (%1).")
                                    .arg(QString::fromLocal8Bit(::dlerror()));
        return;
    }
    entry(m_functions);
    m_loaded = true;
}

} // namespace nolvea

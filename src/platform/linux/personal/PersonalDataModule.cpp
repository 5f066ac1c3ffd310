#include "platform/linux/personal/PersonalDataModule.h"

#include "BuildInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace nolvea {

PersonalDataModule::PersonalDataModule(QString file)
    : m_file(std::move(file)) {}

QString PersonalDataModule::defaultFile() {
    const QString name = QStringLiteral("/lib/nolvea/nolvea-personal.so");
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/..") + name;
    if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
    return QString::fromUtf8(buildinfo::kInstallPrefix) + name;
}

const PersonalLayer& PersonalDataModule::layer() {
    std::call_once(m_once, [this] { load(); });
    return m_layer;
}

void PersonalDataModule::load() {
    // Never closed: the layer's objects and their code live in it until the program ends.
    const QString file = m_file.isEmpty() ? defaultFile() : m_file;
    void* module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<PersonalLayerEntry>(::dlsym(module, kPersonalLayerEntry))
                        : nullptr;
    if (!entry) {
        qWarning().noquote()
            << QStringLiteral("Calendários, contatos e mensagens do ambiente indisponíveis (%1): "
                              "os lembretes, eventos e contatos ficam nas pastas da Nolvea.")
                   .arg(QString::fromLocal8Bit(::dlerror()));
        return;
    }
    entry(m_layer);
}

} // namespace nolvea

#include "platform/linux/personal/PersonalDataModule.h"

#include "platform/linux/ProgramModule.h"

#include <QDebug>

namespace nolvea {

PersonalDataModule::PersonalDataModule(QString file)
    : m_file(std::move(file)) {}

QString PersonalDataModule::defaultFile() {
    return ProgramModule::defaultFile(QStringLiteral("nolvea-personal.so"));
}

const PersonalLayer& PersonalDataModule::layer() {
    std::call_once(m_once, [this] { load(); });
    return m_layer;
}

void PersonalDataModule::load() {
    QString error;
    auto entry = reinterpret_cast<PersonalLayerEntry>(ProgramModule::entry(
        m_file.isEmpty() ? defaultFile() : m_file, kPersonalLayerEntry, error));
    if (!entry) {
        qWarning().noquote()
            << QStringLiteral("Calendários, contatos e mensagens do ambiente indisponíveis (%1): "
                              "os lembretes, eventos e contatos ficam nas pastas da Nolvea.")
                   .arg(error);
        return;
    }
    entry(m_layer);
}

} // namespace nolvea

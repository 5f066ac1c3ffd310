/*
 * Loads the personal-data library on first request and keeps the layer its entry point fills.
 * `layer` runs `load` through `call_once`, so concurrent first callers wait for that single load
 * and later ones get the stored layer. On failure a warning is logged and the layer stays default.
 */
#include "platform/linux/personal/PersonalDataModule.h"

#include "platform/linux/ProgramModule.h"
#include "support/Clock.h"

#include <QDebug>

namespace nolvea {

PersonalDataModule::PersonalDataModule(QString file, std::chrono::milliseconds answerWithin)
    : m_file(std::move(file))
    , m_answerWithin(answerWithin) {}

QString PersonalDataModule::defaultFile() {
    return ProgramModule::defaultFile(QStringLiteral("nolvea-personal.so"));
}

const PersonalLayer& PersonalDataModule::layer() {
    std::call_once(m_once, [this] { load(); });
    return m_layer;
}

void PersonalDataModule::load() {
    // An empty path means the program's default module file.
    const QString file = m_file.isEmpty() ? defaultFile() : m_file;
    auto entry = reinterpret_cast<PersonalLayerEntry>(
        ProgramModule::entry(file, kPersonalLayerEntry, m_error));
    if (!entry) {
        // When the loader gave no reason, the warning names the file instead.
        if (m_error.isEmpty()) m_error = file;
        qWarning().noquote()
            << QStringLiteral("Calendários, contatos e mensagens do ambiente indisponíveis (%1).")
                   .arg(m_error);
        return;
    }
    // The module keeps time by the program's clock.
    entry(PersonalModuleHost{&Clock::shared, m_answerWithin}, m_layer);
}

} // namespace nolvea

/*
 * Loads the pocketsphinx module on the first call to functions and keeps the table its entry
 * fills. When loading fails, every call returns null and the log gives the loader's reason.
 */
#include "platform/linux/PocketsphinxModule.h"

#include "platform/linux/ProgramModule.h"

#include <QDebug>

namespace nolvea {

PocketsphinxModule::PocketsphinxModule(QString file)
    : m_file(std::move(file)) {}

QString PocketsphinxModule::defaultFile() {
    return ProgramModule::defaultFile(QStringLiteral("nolvea-pocketsphinx.so"));
}

const PocketsphinxFunctions* PocketsphinxModule::functions() {
    // Concurrent first callers wait for the one load, and a failed load is never tried again.
    std::call_once(m_once, [this] { load(); });
    return m_loaded ? &m_functions : nullptr;
}

void PocketsphinxModule::load() {
    QString error;
    auto entry = reinterpret_cast<PocketsphinxEntry>(
        ProgramModule::entry(m_file.isEmpty() ? defaultFile() : m_file, kPocketsphinxEntry, error));
    if (!entry) {
        qWarning().noquote()
            << QStringLiteral("Reconhecimento de voz pocketsphinx indisponível (%1).").arg(error);
        return;
    }
    entry(m_functions);
    m_loaded = true;
}

} // namespace nolvea

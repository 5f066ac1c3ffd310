/*
 * Text clean-up through the settings' model. warm goes to the shared Warmup, and each cleanUp
 * builds a TextCleaner over a fresh client.
 */
#include "app/ModelTextCleanup.h"

#include "ai/TextCleaner.h"
#include "ai/Warmup.h"

namespace nolvea {

void ModelTextCleanup::warm() {
    m_warmup.cleanup();
}

QCoro::Task<QString> ModelTextCleanup::cleanUp(QString text, ScreenContext context,
                                               QStringList vocabulary) {
    const TextCleaner cleaner(LLMClient::fromSettings());
    co_return co_await cleaner.clean(std::move(text), std::move(context), std::move(vocabulary));
}

} // namespace nolvea

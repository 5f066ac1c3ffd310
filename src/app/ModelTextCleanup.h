#pragma once

#include "speech/TextCleanup.h"

namespace nolvea {

class Warmup;

// The clean-up by the model the settings name.
class ModelTextCleanup final : public TextCleanup {
public:
    explicit ModelTextCleanup(Warmup& warmup)
        : m_warmup(warmup) {}

    void warm() override;
    QCoro::Task<QString> cleanUp(QString text, ScreenContext context,
                                 QStringList vocabulary) override;

private:
    Warmup& m_warmup;
};

} // namespace nolvea

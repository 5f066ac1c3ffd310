#pragma once

#include "platform/PhoneMessages.h"

#include <memory>

namespace nolvea {

class PersonalDataModule;

// Texts through the person's phone, by the program the personal-data module talks to. The
// module is loaded only when a text is sent or its card is shown; where it cannot be loaded,
// `send` throws `PersonalDataError` saying why, rather than telling the person to install a
// program they may already have. Main thread.
class DesktopPhoneMessages final : public PhoneMessages {
public:
    explicit DesktopPhoneMessages(std::shared_ptr<PersonalDataModule> module);

    QString appName() const override;
    QCoro::Task<void> send(QString to, QString text) override;

private:
    std::shared_ptr<PersonalDataModule> m_module;
};

} // namespace nolvea

/*
 * Sends texts through the phone service in the personal-data module's layer, and throws
 * PersonalDataError with the module's reason when that service is absent.
 */
#include "platform/linux/personal/DesktopPhoneMessages.h"

#include "platform/PersonalDataError.h"
#include "platform/linux/personal/PersonalDataModule.h"

namespace nolvea {

DesktopPhoneMessages::DesktopPhoneMessages(std::shared_ptr<PersonalDataModule> module)
    : m_module(std::move(module)) {}

QString DesktopPhoneMessages::appName() const {
    const auto& phone = m_module->layer().phone;
    // With no phone service, a fixed label is returned so the card still has a name; only send
    // reports the missing module.
    return phone ? phone->appName() : QStringLiteral("Mensagens");
}

QCoro::Task<void> DesktopPhoneMessages::send(QString to, QString text) {
    const auto phone = m_module->layer().phone;
    if (!phone) throw PersonalDataError(PersonalDataError::Kind::moduleMissing, m_module->error());
    // A named task: g++ 12 mishandles temporaries inside a co_await expression.
    auto sending = phone->send(std::move(to), std::move(text));
    co_await std::move(sending);
}

} // namespace nolvea

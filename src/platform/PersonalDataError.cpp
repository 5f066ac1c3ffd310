/*
 * Turns each kind of personal-data failure into the Portuguese message shown to the person,
 * filling in the already cut detail where that kind carries one.
 */
#include "platform/PersonalDataError.h"

namespace nolvea {

QString PersonalDataError::message() const {
    switch (m_kind) {
    case Kind::readOnly:
        // The detail is the list or calendar's name, quoted in the text.
        return QStringLiteral("“%1” não aceita itens novos. Escolha outra lista ou agenda padrão "
                              "no app de calendário; nada foi salvo.")
            .arg(m_detail);
    case Kind::storeFailed:
        return QStringLiteral("O serviço de agenda e contatos do sistema falhou: %1").arg(m_detail);
    case Kind::storeSilent:
        return QStringLiteral("O serviço de agenda e contatos do sistema (Evolution Data Server) "
                              "não respondeu.");
    // The write may have gone through, so the message asks the person to check the calendar rather
    // than try again.
    case Kind::unanswered:
        return QStringLiteral("O serviço de agenda do sistema não respondeu a tempo: confira no "
                              "app de calendário se “%1” foi salvo.")
            .arg(m_detail);
    case Kind::moduleMissing:
        return QStringLiteral("Não foi possível ler os calendários, lembretes e contatos do "
                              "sistema: o módulo de dados pessoais da Nolvea não carregou (%1).")
            .arg(m_detail);
    // The phone cases tell the person what to set up, and each says that nothing was sent.
    case Kind::noMessageService:
        return QStringLiteral("Para mandar SMS, instale e abra o KDE Connect neste computador e "
                              "pareie o seu celular. Nenhuma mensagem foi enviada.");
    case Kind::noPhone:
        return QStringLiteral("Nenhum celular pareado e ao alcance envia SMS pelo KDE Connect. "
                              "Abra o app KDE Connect no celular, na mesma rede, com o plugin de "
                              "SMS ligado. Nenhuma mensagem foi enviada.");
    case Kind::messageRefused:
        return QStringLiteral("O KDE Connect não aceitou a mensagem (%1). Nenhuma mensagem foi "
                              "enviada.")
            .arg(m_detail);
    case Kind::noNotificationService:
        return QStringLiteral("Nenhum serviço de notificações respondeu: %1").arg(m_detail);
    }
    // Reached only with a value outside the enum; the switch names every kind, so a compiler can
    // warn when a new kind lacks its case.
    return {};
}

} // namespace nolvea

/*
 * Turns each error kind into the Portuguese sentence the interface shows. For `http`, 401 and 403
 * read as a refused key and 429 as a usage limit. Any other status shows its number and at most
 * the first 160 graphemes of the body; for example, a 500 gives "… respondeu 500: …". `oversized`
 * reads `m_status` as its limit in megabytes.
 */
#include "ai/LLMError.h"

#include "support/Graphemes.h"

namespace nolvea {

QString LLMError::message() const {
    switch (m_kind) {
    case Kind::offline:
        return m_subject + QStringLiteral(" não respondeu");
    case Kind::http:
        if (m_status == 401 || m_status == 403)
            return m_subject + QStringLiteral(" recusou a chave de API");
        if (m_status == 429)
            return m_subject + QStringLiteral(": limite de uso atingido, tente daqui a pouco");
        return m_subject + QStringLiteral(" respondeu ") + QString::number(m_status) +
               QStringLiteral(": ") + Graphemes::first(m_body, 160);
    case Kind::missingKey:
        return QStringLiteral("Falta a chave de API do ") + m_subject +
               QStringLiteral(" (Ajustes › IA)");
    case Kind::noModel:
        return QStringLiteral("Escolha um modelo em Ajustes › IA");
    case Kind::refused:
        return QStringLiteral("O modelo recusou o pedido");
    case Kind::emptyResponse:
        return QStringLiteral("O modelo não devolveu resposta");
    case Kind::oversized:
        return m_subject +
               QStringLiteral(" mandou uma resposta grande demais (mais de %1 MB)").arg(m_status);
    }
    return {};
}

} // namespace nolvea

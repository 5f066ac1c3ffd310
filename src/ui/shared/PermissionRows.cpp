/*
 * Holds one table of permission rows, built on the first call to `all` and kept for the life of
 * the program. `of` indexes that table by the enumeration's value, so the rows must stay in the
 * enumeration's order.
 */
#include "ui/shared/PermissionRows.h"

namespace nolvea::PermissionRows {

const std::vector<PermissionRow>& all() {
    // A function-local static: every caller shares this one vector, and the references that `all`
    // and `of` hand out stay valid.
    static const std::vector<PermissionRow> rows{
        {.kind = PermissionKind::microphone,
         .symbol = QStringLiteral("mic.fill"),
         .name = QStringLiteral("Microfone"),
         .purpose =
             QStringLiteral("Para ouvir o que você fala. O áudio nunca sai do seu computador.")},
        {.kind = PermissionKind::accessibility,
         .symbol = QStringLiteral("accessibility"),
         .name = QStringLiteral("Acessibilidade"),
         .purpose = QStringLiteral(
             "Para colar o texto no app em que você está e ler o texto selecionado.")},
        {.kind = PermissionKind::inputMonitoring,
         .symbol = QStringLiteral("keyboard.fill"),
         .name = QStringLiteral("Teclado"),
         .purpose = QStringLiteral("Para perceber quando você segura a tecla de ativação.")},
    };
    return rows;
}

// `at` throws std::out_of_range for a kind past the last row instead of reading past the end.
const PermissionRow& of(PermissionKind kind) {
    // The rows stand in the enumeration's order, which the table test holds them to.
    return all().at(std::size_t(kind));
}

} // namespace nolvea::PermissionRows

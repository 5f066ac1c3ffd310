#pragma once

#include "core/AppState.h"
#include "support/Error.h"

#include <optional>

namespace nolvea {

// Why a typed request was not taken; whoever typed it keeps the text.
class TypedRequestError final : public Error {
public:
    enum class Kind {
        blank, // nothing but blanks
        busy,  // a listening, a request or a confirmation is under way
    };

    explicit TypedRequestError(Kind kind)
        : m_kind(kind) {}

    // Why a request cannot be taken during `stage`: it is busy while a listening, a request or a
    // confirmation is under way; an outcome or an answer on show gives way.
    static std::optional<TypedRequestError> during(AppState::Stage stage) {
        using Stage = AppState::Stage;
        switch (stage) {
        case Stage::listening:
        case Stage::processing:
        case Stage::confirming:
            return TypedRequestError(Kind::busy);
        case Stage::idle:
        case Stage::success:
        case Stage::error:
        case Stage::notice:
        case Stage::answer:
            break;
        }
        return std::nullopt;
    }

    Kind kind() const { return m_kind; }
    QString message() const override {
        if (m_kind == Kind::blank) return QStringLiteral("Digite um pedido.");
        return QStringLiteral("Aguarde o fim do pedido em andamento.");
    }

private:
    Kind m_kind;
};

} // namespace nolvea

/*
 * Evaluates arithmetic written in Brazilian Portuguese and formats results the same way.
 * `evaluate` first rewrites the text with `normalize`, then `Parser` reads it once with a cursor
 * and a nesting counter, and a non-finite result is rejected last. `format` prints a value with a
 * decimal comma and no trailing zeros. Every failure is a `CalcError::invalid` carrying a
 * Portuguese message.
 */
#include "agent/Calculator.h"

#include "support/Graphemes.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace nolvea::Calculator {

namespace {

// Lowercasing comes first so "X" and "DE" are caught too. Grouping points go before commas become
// points, so "1.234,5" becomes "1234,5" and then "1234.5". "de" becomes a product, so "10% de 200"
// reads as 0.1 * 200 = 20.
QString normalize(const QString& text) {
    QString s = text.toLower();
    s.replace(u'×', u'*');
    s.replace(u'x', u'*');
    s.replace(u'÷', u'/');
    s.replace(u'\u2212', u'-');
    s.replace(QStringLiteral("de"), QStringLiteral("*"));
    // Every grouping point goes, "1.000.000" included: the lookbehind lets matches touch.
    static const QRegularExpression thousands(QStringLiteral(R"((?<=\d)\.(?=\d{3}(?!\d)))"));
    s.remove(thousands);
    static const QRegularExpression decimalComma(QStringLiteral(R"((\d),(\d))"));
    s.replace(decimalComma, QStringLiteral("\\1.\\2"));
    return s;
}

// Nesting levels allowed before parsing gives up; each sign, each exponent and, through `unary`,
// each parenthesis takes one.
constexpr int kMaxDepth = 300;
// How much of the rest an error quotes: a long input is not echoed back whole.
constexpr qsizetype kQuotedCharacters = 40;

// Counts graphemes, so no character is split, and marks a cut with "…".
QString quoted(const QString& rest) {
    QString shown = Graphemes::first(rest, kQuotedCharacters);
    if (shown.size() < rest.size()) shown += QStringLiteral("…");
    return u'"' + shown + u'"';
}

class Parser {
public:
    explicit Parser(QString text)
        : m_text(std::move(text)) {}

    // Leftover text is an error: "2 3" fails at "3" instead of giving 2.
    double parse() {
        const double value = expression();
        if (peek()) {
            throw CalcError::invalid(
                QStringLiteral("Expressão inválida perto de %1.").arg(quoted(m_text.mid(m_pos))));
        }
        return value;
    }

private:
    // The next character after whitespace, which is skipped; nothing at the end.
    std::optional<QChar> peek() {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        if (m_pos >= m_text.size()) return std::nullopt;
        return m_text.at(m_pos);
    }

    bool accept(QChar c) {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }

    double expression() {
        double value = term();
        for (;;) {
            if (accept(u'+'))
                value += term();
            else if (accept(u'-'))
                value -= term();
            else
                return value;
        }
    }

    double term() {
        double value = power();
        for (;;) {
            if (accept(u'*')) {
                value *= power();
            } else if (accept(u'/')) {
                const double divisor = power();
                // Only an exact zero divisor is refused here; other infinities, as from 0 ^ -1,
                // fall to the finiteness check in `evaluate`.
                if (divisor == 0) throw CalcError::invalid(QStringLiteral("Divisão por zero."));
                value /= divisor;
            } else {
                return value;
            }
        }
    }

    // Right-associative through the recursive call: "2^3^2" is 2^9 = 512. The base comes from
    // `unary`, so a sign binds tighter than the power and "-2^2" gives 4.
    double power() {
        const double base = unary();
        if (!accept(u'^')) return base;
        const Level level = deeper();
        return std::pow(base, power());
    }

    double unary() {
        const Level level = deeper();
        if (accept(u'-')) return -unary();
        accept(u'+');
        return postfix();
    }

    // One level of nesting (a parenthesis, a sign, a power) for as long as it lives; deeper
    // text than a person writes would exhaust the stack.
    struct Level {
        int& depth;
        ~Level() { --depth; }
    };
    // Undone by hand before throwing, since no `Level` exists yet to undo it; the returned `Level`
    // gives the level back when the caller's copy ends.
    Level deeper() {
        if (++m_depth > kMaxDepth) {
            --m_depth;
            throw CalcError::invalid(
                QStringLiteral("Expressão inválida perto de %1.").arg(quoted(m_text.mid(m_pos))));
        }
        return Level{m_depth};
    }

    double postfix() {
        const double value = primary();
        // A trailing "%" divides only the number or parenthesis before it: "50%" is 0.5.
        if (accept(u'%')) return value / 100;
        return value;
    }

    double primary() {
        if (!peek()) throw CalcError::invalid(QStringLiteral("Expressão incompleta."));
        if (accept(u'(')) {
            const double value = expression();
            if (!accept(u')')) throw CalcError::invalid(QStringLiteral("Faltou fechar parêntese."));
            return value;
        }
        const qsizetype start = m_pos;
        // Any Unicode numeral is taken into the run so that `convert` rejects it with a "number
        // expected" message.
        while (m_pos < m_text.size() && (m_text.at(m_pos).isNumber() || m_text.at(m_pos) == u'.'))
            ++m_pos;
        const QString run = m_text.mid(start, m_pos - start);
        if (const auto value = convert(run)) return *value;
        throw CalcError::invalid(
            QStringLiteral("Esperava um número em %1.").arg(quoted(m_text.mid(m_pos))));
    }

    // Plain ASCII digits with at most one point; other numerals do not convert.
    static std::optional<double> convert(const QString& run) {
        if (run.isEmpty()) return std::nullopt;
        for (QChar c : run)
            if (c != u'.' && (c < u'0' || c > u'9')) return std::nullopt;
        // from_chars ignores the process locale, which may use a decimal comma.
        QByteArray ascii = run.toLatin1();
        // A leading point gets a zero before it, so ".5" is read as 0.5.
        if (ascii.startsWith('.')) ascii.prepend('0');
        double value = 0;
        const char* end = ascii.constData() + ascii.size();
        const auto [ptr, ec] = std::from_chars(ascii.constData(), end, value);
        // Unconsumed text, such as the second point of "1.2.3", rejects the whole run.
        if (ptr != end) return std::nullopt;
        if (ec == std::errc::result_out_of_range) return HUGE_VAL; // caught as not finite
        if (ec != std::errc()) return std::nullopt;
        return value;
    }

    QString m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

double evaluate(const QString& text) {
    const double value = Parser(normalize(text)).parse();
    if (!std::isfinite(value)) throw CalcError::invalid(QStringLiteral("Resultado indefinido."));
    return value;
}

QString format(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0) value = 0; // no "-0"
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    // Six decimals with the locale's grouping: 1234.5 prints as "1.234,500000", then loses
    // trailing zeros (and the comma for a whole number), giving "1.234,5"; 3 gives "3".
    QString s = locale.toString(value, 'f', 6);
    const QChar point = locale.decimalPoint().at(0);
    if (s.contains(point)) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(point)) s.chop(1);
    }
    // A tiny negative such as -0.0000001 rounds to "-0,000000", which the trimming leaves as "-0".
    if (s == QStringLiteral("-0")) s = QStringLiteral("0");
    return s;
}

} // namespace nolvea::Calculator

/*
 * Checks the calculator behind the agent tool. A table of expressions goes to
 * Calculator::evaluate. Each one either yields a number, whose Calculator::format text is also
 * compared, or throws a CalcError, whose pt-BR message is compared. A second test pins the
 * formatter alone. A third feeds inputs nested hundreds of thousands of levels deep, which must
 * fail with a short "invalid expression" message, while nesting of 100 levels still evaluates.
 */
#include "agent/Calculator.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <variant>

using namespace nolvea;

namespace {

// Each expression gives either a value (and its pt-BR text) or an error message.
struct Case {
    // The input as typed, including pt-BR separators and symbols such as ×, ÷ and the Unicode
    // minus.
    QString expression;
    // A double means evaluate must succeed with that value; a QString means it must throw a
    // CalcError carrying exactly that message.
    std::variant<double, QString> expected;
    // Expected format() output; left empty for error cases, where it is never read.
    QString formatted = {};
};

// The table fixes the grammar. ^ is right-associative, so 2^3^2 is 2^9 = 512, and a leading minus
// binds tighter than ^, so -2^2 is 4. A dot before exactly three digits groups thousands (0.125 is
// 125), other dots are decimal points (1.2345), and a comma is the decimal mark. N% is N/100, so
// 15% * 230 = 34.5. Long inputs are quoted back by 40 visible characters, so 41 e-plus-accent
// pairs are cut after 40 pairs, not 40 code units.
TEST(Calculator, EvaluatesTheWayItIsSpoken) {
    const QList<Case> cases = {
        {"15% * 230", 34.5, "34,5"},
        {"2^10", 1024.0, "1.024"},
        {"2^3^2", 512.0, "512"},
        {"-2^2", 4.0, "4"},
        {"2^-1", 0.5, "0,5"},
        {"(1200 - 350) / 3", 850.0 / 3, "283,333333"},
        {"1.500 + 2,5", 1502.5, "1.502,5"},
        {"0.125", 125.0, "125"},
        {"1.000.000", 1000000.0, "1.000.000"},
        {"1.000.000,5 * 2", 2000001.0, "2.000.001"},
        {"1.2345 + 1", 2.2345, "2,2345"},
        {"10% de 200", 20.0, "20"},
        {"3 X 4", 12.0, "12"},
        {"3 × 4", 12.0, "12"},
        {"8 ÷ 2", 4.0, "4"},
        {"10 \u2212 3", 7.0, "7"},
        {"+5", 5.0, "5"},
        {" ( 2 + 3 ) * 4 ", 20.0, "20"},
        {"-0", 0.0, "0"},
        {".5 + 1", 1.5, "1,5"},
        {"1/3", 1.0 / 3, "0,333333"},
        {"1/0", QString("Divisão por zero.")},
        {"0/0", QString("Divisão por zero.")},
        {"10^400", QString("Resultado indefinido.")},
        {"(-8)^0,5", QString("Resultado indefinido.")},
        {"1" + QString(400, u'0'), QString("Resultado indefinido.")},
        {"", QString("Expressão incompleta.")},
        {"2 +", QString("Expressão incompleta.")},
        {"(1+2", QString("Faltou fechar parêntese.")},
        {"abc", QString("Esperava um número em \"abc\".")},
        {"2 * ²3", QString("Esperava um número em \"\".")},
        {"1..2", QString("Esperava um número em \"\".")},
        {"2 3", QString("Expressão inválida perto de \"3\".")},
        {"50%%", QString("Expressão inválida perto de \"%\".")},
        // A long input is quoted back in its first 40 characters.
        {QString(40, u'q'), "Esperava um número em \"" + QString(40, u'q') + "\"."},
        {QString(41, u'q'), "Esperava um número em \"" + QString(40, u'q') + "…\"."},
        {"2 " + QString(5000, u'3'), "Expressão inválida perto de \"" + QString(40, u'3') + "…\"."},
        {"1 + " + QStringLiteral("e\u0301").repeated(41),
         "Esperava um número em \"" + QStringLiteral("e\u0301").repeated(40) + "…\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression.toStdString());
        // Success cases use EXPECT_DOUBLE_EQ, so 850/3 only has to agree to within a few units in
        // the last place.
        if (const auto* value = std::get_if<double>(&c.expected)) {
            const double got = Calculator::evaluate(c.expression);
            EXPECT_DOUBLE_EQ(got, *value);
            EXPECT_EQ(Calculator::format(got), c.formatted);
        } else {
            // An evaluate that returns normally on an error case is recorded as a failure instead
            // of passing silently.
            try {
                Calculator::evaluate(c.expression);
                ADD_FAILURE() << "no error";
            } catch (const CalcError& e) {
                EXPECT_EQ(e.message(), std::get<QString>(c.expected));
            }
        }
    }
}

TEST(Calculator, FormatsLikeThePtBrNumberFormatter) {
    EXPECT_EQ(Calculator::format(-1234567.5), "-1.234.567,5");
    EXPECT_EQ(Calculator::format(0.0000004), "0");
    EXPECT_EQ(Calculator::format(0.1234567), "0,123457"); // 6 digits, rounded
    EXPECT_EQ(Calculator::format(1e15), "1.000.000.000.000.000");
}

// Text a model may have been steered into sending: deep nesting is refused as an invalid
// expression instead of exhausting the stack.
TEST(Calculator, RefusesNestingDeeperThanAFewHundredLevels) {
    // A million "^1" steps; being right-associative, each one nests one level deeper.
    const QString chainedPowers = "2" + QString("^1").repeated(1'000'000);
    const QList<QString> deep = {
        QString(17'500, u'(') + "1" + QString(17'500, u')'),
        QString(1'000'000, u'-') + "1",
        chainedPowers,
        QString(600, u'(') + "1" + QString(600, u')'),
    };
    for (const QString& expression : deep) {
        SCOPED_TRACE(expression.left(20).toStdString());
        try {
            Calculator::evaluate(expression);
            ADD_FAILURE() << "no error";
        } catch (const CalcError& e) {
            // All four inputs must fail with the same message prefix, whether parentheses, minus
            // signs or powers made the depth.
            EXPECT_TRUE(e.message().startsWith("Expressão inválida perto de \""));
            EXPECT_LT(e.message().size(), 100); // the rest is cut, not a megabyte for the model
        }
    }

    // Ordinary nesting still counts.
    EXPECT_DOUBLE_EQ(Calculator::evaluate(QString(100, u'(') + "1+1" + QString(100, u')')), 2.0);
    // 100 minus signs cancel in pairs, so the result is positive 3.
    EXPECT_DOUBLE_EQ(Calculator::evaluate(QString(100, u'-') + "3"), 3.0);
    EXPECT_DOUBLE_EQ(Calculator::evaluate("2" + QString("^1").repeated(100)), 2.0);
}

} // namespace

/*
 * Holds the one table of first-run steps and answers questions from it: turning a stored integer
 * into a step, which steps are tracked, and the label beside a step's progress mark. A step is
 * tracked exactly when its row has a mark, so giving or removing a mark changes tracked() and
 * isTracked() together.
 */
#include "ui/onboarding/OnboardingStep.h"

namespace nolvea::OnboardingSteps {

const std::vector<Row>& rows() {
    // Built once on first use; the rows must stand in the enumeration's order, because row()
    // indexes the table by the enum's value.
    static const std::vector<Row> table{
        {.step = OnboardingStep::welcome, .mark = std::nullopt},
        {.step = OnboardingStep::name, .mark = QStringLiteral("Você")},
        {.step = OnboardingStep::permissions, .mark = QStringLiteral("Permissões")},
        {.step = OnboardingStep::hotkey, .mark = QStringLiteral("Tecla")},
        {.step = OnboardingStep::ai, .mark = QStringLiteral("IA")},
        {.step = OnboardingStep::google, .mark = QStringLiteral("Google")},
        {.step = OnboardingStep::done, .mark = std::nullopt},
    };
    return table;
}

namespace {

// The rows stand in the enumeration's order, which the table test holds them to.
const Row& row(OnboardingStep step) {
    // at() throws for an index outside the table rather than reading past it.
    return rows().at(std::size_t(step));
}

} // namespace

std::optional<OnboardingStep> fromRaw(int raw) {
    // −1 and 7 give nothing; 3 gives hotkey.
    if (raw < 0 || std::size_t(raw) >= rows().size()) return std::nullopt;
    return OnboardingStep(raw);
}

const std::vector<OnboardingStep>& tracked() {
    // Computed once; with this table it holds name, permissions, hotkey, ai and google.
    static const std::vector<OnboardingStep> steps = [] {
        std::vector<OnboardingStep> marked;
        for (const Row& r : rows())
            if (r.mark->has_value()) marked.push_back(r.step);
        return marked;
    }();
    return steps;
}

bool isTracked(OnboardingStep step) {
    return row(step).mark->has_value();
}

QString label(OnboardingStep step) {
    // Empty for welcome and done, whose rows have no mark.
    return row(step).mark->value_or(QString());
}

} // namespace nolvea::OnboardingSteps

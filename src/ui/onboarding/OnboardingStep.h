#pragma once

#include "support/Required.h"

#include <QString>

#include <optional>
#include <vector>

namespace nolvea {

// The seven pages of the first-run flow, in order; name to google are the tracked ones that
// show the progress marks and the footer.
enum class OnboardingStep { welcome, name, permissions, hotkey, ai, google, done };

namespace OnboardingSteps {

// Everything the flow's chrome knows of a step: a new step is one more row.
struct Row {
    Required<OnboardingStep> step;
    // The label beside its progress mark; none for a step without a mark and footer.
    Required<std::optional<QString>> mark;
};
// Every step once, in the flow's order.
const std::vector<Row>& rows();

// The step of a raw value 0...6; nothing for any other.
std::optional<OnboardingStep> fromRaw(int raw);
const std::vector<OnboardingStep>& tracked();
bool isTracked(OnboardingStep step);
// The label beside the current progress mark; empty for the untracked steps.
QString label(OnboardingStep step);

} // namespace OnboardingSteps

} // namespace nolvea

/*
 * Lays out the progress row left to right from the tracked steps, blending each mark's state
 * between the two steps.
 */
#include "ui/onboarding/ProgressMarksPresentation.h"

#include <algorithm>

namespace nolvea {

ProgressMarksPresentation
ProgressMarksPresentation::of(OnboardingStep from, OnboardingStep to, double p,
                              const std::function<double(OnboardingStep)>& labelWidth) {
    const double q = std::clamp(p, 0.0, 1.0);
    // Blends the two states, e.g. at q 0.25 the old current mark has 0.75 and the new one 0.25,
    // and a step before both stays at 1.
    auto mix = [q](bool a, bool b) { return (a ? 1.0 - q : 0.0) + (b ? q : 0.0); };
    ProgressMarksPresentation row;
    const auto& steps = OnboardingSteps::tracked();
    double x = kPadX;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const OnboardingStep s = steps[i];
        Mark m{s, x, mix(int(s) < int(from), int(s) < int(to)), mix(s == from, s == to), 0, -1, 0};
        x += kMark;
        // The label starts after the mark, e.g. 14+18+6 = 38 for the first; with full current and
        // a 50-wide label x moves to 88, so the connector starts at 94.
        m.labelX = x + kGap;
        // The label's room opens and closes with it.
        if (m.current > 0) x += m.current * (kGap + labelWidth(s));
        if (i + 1 < steps.size()) {
            m.connectorX = x + kGap;
            m.connectorDone = m.done;
            // The last mark keeps connectorX at -1, which the painter reads as no connector.
            x += kConnector + 2 * kGap;
        }
        row.marks.push_back(m);
    }
    row.width = x + kPadX;
    return row;
}

} // namespace nolvea

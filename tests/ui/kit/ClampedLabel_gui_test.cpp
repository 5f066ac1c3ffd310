// A clamped label keeps only what its lines could hold: a megabyte costs what a paragraph does.
#include "ui/kit/widgets/ClampedLabel.h"

#include <gtest/gtest.h>

using namespace nolvea;

TEST(ClampedLabel, AHugeTextIsCutBeforeItIsLaidOut) {
    const struct {
        const char* name;
        QString unit;
    } cases[] = {
        {"words", QStringLiteral("erro do servidor ")},
        {"one endless word", QStringLiteral("x")},
        {"accented words", QStringLiteral("não foi possível ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString huge;
        while (huge.size() < 1 << 20)
            huge += c.unit;
        ClampedLabel label(3);
        label.resize(360, 60);
        label.setFullText(huge);
        EXPECT_LT(label.fullText().size(), 2000);
        EXPECT_TRUE(huge.startsWith(label.fullText().chopped(1)));
        EXPECT_EQ(label.accessibleName(), label.fullText());

        // The lines shown are those of the text's start.
        ClampedLabel start(3);
        start.resize(360, 60);
        start.setFullText(huge.left(4000));
        EXPECT_EQ(label.text(), start.text());
        EXPECT_EQ(label.text().count(u'\n'), 2);
        EXPECT_EQ(ClampedLabel::clamped(huge, label.font(), 360, 3), label.text());
    }
}

#include "ComCtrls.h"

#include <gtest/gtest.h>

TEST(ProgressBar, StepsWrapAndPositionsClamp)
{
    TProgressBar bar;
    bar.SetRange(0, 10);
    bar.Step = 4;
    const struct {
        int from;
        int position;
    } steps[] = {{0, 4}, {8, 2}, {10, 4}, {9, 3}};
    for (const auto& s : steps) {
        bar.SetPosition(s.from);
        bar.StepIt();
        EXPECT_EQ(bar.Position(), s.position) << s.from;
    }
    bar.SetPosition(50);
    EXPECT_EQ(bar.Position(), 10);
    bar.StepBy(-30);
    EXPECT_EQ(bar.Position(), 0);
}

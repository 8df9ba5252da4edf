// A scale the player sets for Qt (QT_SCALE_FACTOR) that no screen can show:
// it must be taken away before Qt reads it. Catches 0 (a window of one
// pixel), a negative factor (65216 pixels wide, at −400, −400), a huge one
// (32767 pixels, off the screen) and text that is no number reaching Qt.
#include "platform/ui/desktop/ScreenFit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct ScaleCase {
    const char* name;
    const char* value;
    bool keptForQt;  // still set once the program has looked at it
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

const ScaleCase scaleCases[] = {
    {"Zero", "0", false},
    {"Negative", "-2", false},
    {"NegativeBelowOne", "-0.5", false},
    {"AHundred", "100", false},
    {"JustAboveTheMost", "4.01", false},
    {"NotANumber", "abc", false},
    {"NumberThenText", "2x", false},
    {"Nan", "nan", false},
    {"Infinite", "inf", false},
    {"One", "1", true},
    {"Two", "2", true},
    {"TheMost", "4", true},
};

class ScaleFactor : public ::testing::TestWithParam<ScaleCase> {
protected:
    void TearDown() override { unsetenv("QT_SCALE_FACTOR"); }
};

}  // namespace

TEST_P(ScaleFactor, OnlyAShowableScaleReachesQt)
{
    const ScaleCase& c = GetParam();
    setenv("QT_SCALE_FACTOR", c.value, 1);
    platform::TakeOverQtScale();
    const char* left = std::getenv("QT_SCALE_FACTOR");
    if (c.keptForQt) {
        ASSERT_NE(left, nullptr);
        EXPECT_STREQ(left, c.value);
    } else {
        EXPECT_EQ(left, nullptr) << "left for Qt: " << left;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ScaleFactor, ::testing::ValuesIn(scaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

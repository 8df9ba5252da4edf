// Number texts: the counters under the board, the final score, the seconds
// and the points read back from a label.
#include "game/GameWindow.h"
#include "platform/core/Error.h"
#include "platform/core/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Case {
    double value;
    const char* text;
};

// Whole counters must show without a decimal point or exponent ("50", not
// "50.0" or "5e+01"); a value with a fraction keeps it.
TEST(FloatToText, WholeValuesShowAsPlainIntegers)
{
    const Case cases[] = {{0.0, "0"},        {50.0, "50"},          {120.0, "120"},  {1.0, "1"},
                          {1000000.0, "1000000"}, {123456789.0, "123456789"}, {-10.0, "-10"}, {2.5, "2.5"},
                          {0.1, "0.1"}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::FloatToText(c.value), c.text) << c.value;
}

// The final score rounds a half away from zero. printf's "%.0f" rounds a half
// to even (2.5 → "2"), which would lose a point on every such score; "-0"
// must never show.
TEST(FloatToFixed0, RoundsToNearestWithHalvesAwayFromZero)
{
    const Case cases[] = {{1712.5, "1713"}, {2040.625, "2041"}, {-2.5, "-3"},      {0.4, "0"},
                          {-0.4, "0"},      {0.5, "1"},         {2.5, "3"},        {-0.5, "-1"},
                          {1.49, "1"},      {0.0, "0"},         {1234567.5, "1234568"}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::FloatToFixed0(c.value), c.text) << c.value;
}

TEST(TextToInt, ParsesDecimalIntegersWithSurroundingBlanks)
{
    struct {
        const char* text;
        int value;
    } cases[] = {{"0", 0},   {"42", 42},          {" 42 ", 42},           {"-7", -7},
                 {"1713", 1713}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// A label holding no number (or one too large for an int) must fail as the
// program's error instead of yielding 0 or a wrapped value.
TEST(TextToInt, RejectsTextThatIsNoIntegerWithTheProgramsError)
{
    for (const char* text : {"", " ", "abc", "12x", "4 2", "1.5", "0x10", "2147483648", "-2147483649",
                             "99999999999999999999"})
        EXPECT_THROW(platform::TextToInt(text), platform::Error) << '"' << text << '"';
}

// The seconds label: a minus sign when negative, no leading zeros, no
// separators or blanks.
TEST(SecondsText, PlainDecimalText)
{
    struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "0"}, {59, "59"}, {1000, "1000"}, {-3, "-3"}, {1234567, "1234567"},
                 {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const auto& c : cases)
        EXPECT_EQ(SecondsText(c.seconds), c.text) << c.seconds;
}

}  // namespace

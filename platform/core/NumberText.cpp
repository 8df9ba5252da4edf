// Conversions between numbers and their texts.
#include "NumberText.h"

#include "Error.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

std::string FloatToText(double value)
{
    char buf[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". From 1e15 on, the text has
    // an exponent.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string FloatToFixed0(double value)
{
    // Rounded first because %.0f alone takes an exact half to the even neighbour: 2.5 would give
    // "2", not "3".
    const double r = std::round(value);  // halves go away from zero
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r == 0.0 ? 0.0 : r);  // never "-0"
    return buf;
}

std::string IntToText(long long value) { return std::to_string(value); }

int TextToInt(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    // Empty or all-blank text puts both pointers at its end, an empty range that is refused below.
    const char* begin = text.data() + (first == std::string::npos ? text.size() : first);
    const char* end = text.data() + (last == std::string::npos ? text.size() : last + 1);
    int value = 0;
    const auto [stop, err] = std::from_chars(begin, end, value);
    // The stop check refuses "12a"; err covers a leading "+" and values outside int's range.
    if (begin == end || err != std::errc() || stop != end)
        throw Error("'" + text + "' is not a valid integer value");
    return value;
}

}  // namespace platform

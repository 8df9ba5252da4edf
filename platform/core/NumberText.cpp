// Conversions between numbers and their texts.
#include "NumberText.h"

#include "Error.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string FloatToText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string FloatToFixed0(double value)
{
    const double r = std::round(value);  // halves go away from zero
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r == 0.0 ? 0.0 : r);  // never "-0"
    return buf;
}

std::string IntToText(long long value) { return std::to_string(value); }

int TextToInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    // No digits at all: strtol leaves end at the start, and skipping the
    // trailing blanks below must not turn " " into a number.
    const bool converted = end != begin;
    while (end && *end == ' ')
        ++end;
    if (!converted || (end && *end != '\0') || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        throw Error("'" + text + "' is not a valid integer value");
    return static_cast<int>(v);
}

}  // namespace platform

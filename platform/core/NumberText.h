// Number-to-text and text-to-number conversions used by the windows.
#pragma once

#include <string>

namespace platform {

// General format: whole values as plain integers ("0", "50", "120"),
// others with up to 15 significant digits.
std::string FloatToText(double value);

// Fixed format with no decimals: the nearest whole number, a half going away
// from zero, no thousands separator ("1713" for 1712.5).
std::string FloatToFixed0(double value);

// Decimal text of an integer: "-5", "0", "1000".
std::string IntToText(long long value);

// Parses a decimal integer, surrounding blanks allowed; throws Error when the
// text is not one.
int TextToInt(const std::string& text);

}  // namespace platform

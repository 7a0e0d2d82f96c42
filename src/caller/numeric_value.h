#pragma once
// The number a text starts with, read as the BBS's speed field is meant.

#include <string_view>

namespace briskole {

// Decimal with optional sign, point and "E"/"D" exponent (blanks inside are
// skipped, 18 significant digits count), or "&H" hexadecimal / "&O" or "&"
// octal, whose 16-bit values are signed. A text without digits gives 0.
// Fails when the value is too large for a double.
double numericValue(std::string_view text);

// `value` rounded to single precision; fails beyond its range.
float toSingle(double value);

}  // namespace briskole

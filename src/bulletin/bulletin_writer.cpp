#include "bulletin/bulletin_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/failure.h"

namespace briskole {
namespace {

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// `magnitude` is the integer digits after rounding, `exact` the value for
// the exponent form.
std::string fitMask(std::string_view magnitude, bool negative, double exact, std::string_view mask) {
  char text[64];
  std::size_t size = 0;
  if (negative) text[size++] = '-';
  if (magnitude.size() < 40) {
    for (std::size_t i = 0; i < magnitude.size(); ++i) {
      if (i > 0 && (magnitude.size() - i) % 3 == 0) text[size++] = ',';
      text[size++] = magnitude[i];
    }
  } else {
    size = sizeof text;  // wider than any mask: the exponent form
  }
  std::size_t width = mask.size();
  if (size <= width) {
    std::string out(width - size, ' ');
    return out.append(text, size);
  }
  if (size <= width + 4) return std::string(1, '%').append(text, size);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", static_cast<int>(width) - 2, exact);
  std::string exponentForm = buffer;
  if (exponentForm.size() < width) exponentForm.insert(0, width - exponentForm.size(), ' ');
  return exponentForm.insert(0, 1, '%');
}

// The decimal digits of `value`.
std::string_view digitsOf(std::uint64_t value, char (&buffer)[24]) {
  char* end = buffer + sizeof buffer;
  char* at = end;
  do {
    *--at = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::string_view(at, static_cast<std::size_t>(end - at));
}

}  // namespace

void BulletinWriter::spaces(long n) {
  if (n <= 0) return;
  if (n >= 255) n %= 255;
  bytes_.append(static_cast<std::size_t>(n), ' ');
}

void BulletinWriter::numberText(std::int32_t v) {
  std::int64_t wide = v;
  bytes_ += wide < 0 ? '-' : ' ';
  bytes_ += std::to_string(wide < 0 ? -wide : wide);
  bytes_ += ' ';
}

int BulletinWriter::roundCount(float count) {
  double rounded = std::nearbyint(static_cast<double>(count));
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) fail("", "count blanks", "the board name is too long for the bulletins (a blank count beyond -32768..32767)");
  return static_cast<int>(rounded);
}

// Rounds the 16-significant-digit decimal form of the value half away from
// zero, looking only at the first dropped digit.
std::string BulletinWriter::maskedText(float v, std::string_view mask) {
  double magnitude = std::fabs(static_cast<double>(v));
  // Below 2^23 a float's 16-digit form is exact to well past its point, and
  // no value is within a step of .5 but .5 itself: the rule below then
  // comes to rounding half away from zero, done without text (speeds are
  // such values, and every list formats fifteen of them).
  if (magnitude < 8388608.0) {
    auto whole = static_cast<std::uint32_t>(std::floor(magnitude));
    if (magnitude - whole >= 0.5) ++whole;
    char buffer[24];
    return fitMask(digitsOf(whole, buffer), v < 0, static_cast<double>(v), mask);
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  std::string form = buffer;  // d.ddddddddddddddde+XX
  std::string digits = form.substr(0, 1) + form.substr(2, 15);
  int exponent = std::atoi(form.c_str() + form.find('e') + 1);
  std::string integer;
  char firstDropped = '0';
  if (exponent < 0) {
    integer = "0";
    if (exponent == -1) firstDropped = digits[0];
  } else if (exponent >= 15) {
    integer = digits + std::string(static_cast<std::size_t>(exponent - 15), '0');
  } else {
    integer = digits.substr(0, static_cast<std::size_t>(exponent) + 1);
    firstDropped = digits[static_cast<std::size_t>(exponent) + 1];
  }
  if (firstDropped >= '5') increment(integer);
  std::size_t lead = integer.find_first_not_of('0');
  integer = lead == std::string::npos ? "0" : integer.substr(lead);
  return fitMask(integer, v < 0, static_cast<double>(v), mask);
}

std::string BulletinWriter::maskedText(std::int32_t v, std::string_view mask) {
  std::int64_t wide = v;
  char buffer[24];
  return fitMask(digitsOf(static_cast<std::uint64_t>(wide < 0 ? -wide : wide), buffer), wide < 0,
                 static_cast<double>(v), mask);
}

}  // namespace briskole

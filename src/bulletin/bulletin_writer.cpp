#include "bulletin/bulletin_writer.h"

#include <cmath>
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

std::string withCommas(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// `magnitude` is the integer digits after rounding, `exact` the value for
// the exponent form.
std::string fitMask(const std::string& magnitude, bool negative, double exact, std::string_view mask) {
  std::string text = negative ? "-" : "";
  text += withCommas(magnitude);
  std::size_t width = mask.size();
  if (text.size() <= width) return text.insert(0, width - text.size(), ' ');
  if (text.size() <= width + 4) return text.insert(0, 1, '%');
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*E", static_cast<int>(width) - 2, exact);
  std::string exponentForm = buffer;
  if (exponentForm.size() < width) exponentForm.insert(0, width - exponentForm.size(), ' ');
  return exponentForm.insert(0, 1, '%');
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
  return fitMask(std::to_string(wide < 0 ? -wide : wide), wide < 0, static_cast<double>(v), mask);
}

}  // namespace briskole

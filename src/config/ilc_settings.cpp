#include "config/ilc_settings.h"

#include <charconv>

namespace briskole {
namespace {

// A decimal number of 1 to 5 digits at the front of `text`, up to 65535;
// `text` is advanced past it.
bool number(std::string_view& text, unsigned& value) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Five digits are at most 99999, which fits an unsigned, so from_chars can not fail here and its
  // result is not looked at.
  if (digits == 0 || digits > 5) return false;
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  return value <= 65535;
}

// Eats `c` only when it is there; otherwise `text` stays as it was, which lets isFtnAddress try
// for an optional point.
bool separator(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool isFtnAddress(std::string_view text) {
  unsigned zone = 0, net = 0, node = 0, point = 0;
  if (!number(text, zone) || zone == 0 || !separator(text, ':') || !number(text, net) || !separator(text, '/') ||
      !number(text, node)) {
    return false;
  }
  // The point may be left out, but a dot calls for one: "1:2/3." fails because no digit follows.
  if (separator(text, '.') && !number(text, point)) return false;
  // Anything left over spoils the address: "1:2/3@fidonet" still holds "@fidonet" here.
  return text.empty();
}

}  // namespace briskole

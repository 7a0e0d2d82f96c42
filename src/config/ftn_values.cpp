/*
 * Reads an FTN address by taking pieces off the front of a shrinking view, and accepts it only
 * when nothing is left. The checks of tags and passwords look at the bytes alone.
 */
#include "config/ftn_values.h"

#include <charconv>

namespace briskole {
namespace {

// A decimal number of 1 to 5 digits at the front of `text`, up to 65535;
// `text` is advanced past it.
bool number(std::string_view& text, std::uint16_t& value) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Five digits cannot overflow the unsigned value, so the result of from_chars needs no check;
  // 99999 is read and then refused as over 65535.
  if (digits == 0 || digits > 5) return false;
  unsigned read = 0;
  std::from_chars(text.data(), text.data() + digits, read);
  text.remove_prefix(digits);
  if (read > 65535) return false;
  value = static_cast<std::uint16_t>(read);
  return true;
}

bool separator(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::optional<FtnAddress> parseFtnAddress(std::string_view text) {
  FtnAddress address;
  if (!number(text, address.zone) || address.zone == 0 || !separator(text, ':') || !number(text, address.net) ||
      !separator(text, '/') || !number(text, address.node)) {
    return std::nullopt;
  }
  // A dot once taken must have a number behind it: "1:2/3." fails here, while "1:2/3" keeps point
  // 0.
  if (separator(text, '.') && !number(text, address.point)) return std::nullopt;
  if (!text.empty()) return std::nullopt;
  return address;
}

bool isFtnAddress(std::string_view text) { return parseFtnAddress(text).has_value(); }

bool isAreaTag(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    // Bytes from 80h up fail either way: negative where char is signed, above '~' where it is not.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool isPacketPassword(std::string_view text) { return text.size() <= kPacketPasswordMax; }

}  // namespace briskole

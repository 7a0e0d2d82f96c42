#pragma once
// UTF-8: what terminals, logs and the Windows console's wide text are
// spoken in.

#include <cstddef>
#include <string>
#include <string_view>

namespace briskole {

// Appends the UTF-8 form of the code point `cp` (at most 10FFFFh) to `out`.
inline void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// What decodeUtf8 gives for bytes that are no UTF-8 sequence, and for a
// sequence the end of the text cuts off.
inline constexpr long kNotUtf8 = -1;
inline constexpr long kCutUtf8 = -2;

// The code point of the UTF-8 sequence at `at` of `text` (at < its size),
// with the sequence's length in `length`; kNotUtf8 for a stray or missing
// continuation byte, an overlong form, a surrogate or anything beyond
// 10FFFFh, kCutUtf8 for a sequence that `text` ends inside.
inline long decodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
  unsigned char lead = static_cast<unsigned char>(text[at]);
  length = 1;
  if (lead < 0x80) return lead;
  char32_t cp;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return kNotUtf8;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (at + i >= text.size()) return kCutUtf8;
    unsigned char b = static_cast<unsigned char>(text[at + i]);
    if ((b & 0xC0) != 0x80) return kNotUtf8;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return kNotUtf8;
  return static_cast<long>(cp);
}

// True when `text` is well-formed UTF-8, as decodeUtf8 reads it.
inline bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0, length = 1; at < text.size(); at += length) {
    if (decodeUtf8(text, at, length) < 0) return false;
  }
  return true;
}

}  // namespace briskole

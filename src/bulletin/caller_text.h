#pragma once
// Caller data is chosen by callers and shown to later callers: these make
// it harmless in a bulletin.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "caller/caller_fields.h"

namespace briskole {

// Every byte 00h-1Fh and 7Fh, which would drive the caller's terminal, and
// every lead-in of a BBS's display codes becomes "?": "%" (%CL, %PA, ...),
// "|" (a colour with two digits after it), "@" (@HANGUP@, @EXEC:...@,
// which some BBSes act on in any file they show) and the backtick (another
// family's colours). The length stays.
std::string harmless(std::string_view text);
// The same, in place.
void makeHarmless(char* text, std::size_t size);

// `text` made harmless, appended to `out`.
void appendHarmless(std::string& out, std::string_view text);
// `text` made harmless, then RIP-escaped (ripEscaped), appended to `out`.
void appendRipHarmless(std::string& out, std::string_view text);

// The fields with `callerName`, `firstName`, `location` and `logonTime`
// made harmless.
CallerFields harmlessFields(const CallerFields& fields);

// "\", "|" and "!" escaped with a backslash, for a RIPscrip text parameter.
std::string ripEscaped(std::string_view text);
// The same, appended to `out`.
void appendRipEscaped(std::string& out, std::string_view text);
// Whether ripEscaped() puts a backslash before `c`.
constexpr bool ripEscapes(char c) { return c == '\\' || c == '|' || c == '!'; }
// The same for every byte: one look in a table a byte, rather than three
// compares.
inline constexpr auto kRipEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 256; ++c) escaped[static_cast<std::size_t>(c)] = ripEscapes(static_cast<char>(c));
  return escaped;
}();

namespace rip_detail {
// Whether a word of bytes holds one that ripEscapes: a byte equal to one of
// them is a zero byte of the word xor that byte in every place. A
// backslash (5Ch) and "|" (7Ch) differ only in bit 5: with it set in every
// byte both are 7Ch, and no other byte is, so one look finds either.
template <typename Word>
inline bool wordEscapes(Word word) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;
  constexpr Word kHigh = kOnes * 0x80;
  Word bar = (word | kOnes * 0x20) ^ (kOnes * '|');
  Word bang = word ^ (kOnes * '!');
  return ((((bar - kOnes) & ~bar) | ((bang - kOnes) & ~bang)) & kHigh) != 0;
}
// The words look for these three bytes.
static_assert([] {
  for (int c = 0; c < 256; ++c) {
    if (kRipEscaped[static_cast<std::size_t>(c)] != (c == '\\' || c == '|' || c == '!')) return false;
  }
  return true;
}());
}  // namespace rip_detail

// Whether `size` bytes at `from` hold one that ripEscaped() escapes, looked
// at a word at a time (words that may overlap: only the bytes' own are
// read).
inline bool holdsRipEscape(const char* from, std::size_t size) {
  using rip_detail::wordEscapes;
  if (size >= 8) {
    std::uint64_t word;
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&word, from + at, 8);
      if (wordEscapes(word)) return true;
    }
    std::memcpy(&word, from + size - 8, 8);
    return wordEscapes(word);
  }
  if (size >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + size - 4, 4);
    return wordEscapes(head) || wordEscapes(tail);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (kRipEscaped[static_cast<unsigned char>(from[i])]) return true;
  }
  return false;
}
// `size` bytes at `from`, escaped as ripEscaped() does, written at `to`,
// which has room for what is written (twice `size` at most: no byte past
// the escaped text is touched); returns the end of what was written.
inline char* putRipEscaped(char* to, const char* from, std::size_t size) {
  for (const char* c = from; c != from + size; ++c) {
    *to = '\\';
    to += kRipEscaped[static_cast<unsigned char>(*c)];
    *to++ = *c;
  }
  return to;
}

}  // namespace briskole

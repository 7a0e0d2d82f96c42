#pragma once
// Caller data is chosen by callers and shown to later callers: these make
// it harmless in a bulletin.

#include <array>
#include <string>
#include <string_view>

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

// `text` with "\", "|" and "!" escaped by a backslash, for a RIPscrip text
// parameter, appended to `out`.
void appendRipEscaped(std::string& out, std::string_view text);
// Whether appendRipEscaped puts a backslash before `c`.
constexpr bool ripEscapes(char c) { return c == '\\' || c == '|' || c == '!'; }
// The same for every byte: one look in a table a byte, rather than three
// compares.
inline constexpr auto kRipEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 256; ++c) escaped[static_cast<std::size_t>(c)] = ripEscapes(static_cast<char>(c));
  return escaped;
}();

// `size` bytes at `from`, escaped as appendRipEscaped does, written at `to`,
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

#pragma once
// Code page 437: the glyph of every byte as Unicode, and the way back.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace briskole {

// The Unicode code point of the glyph that byte `b` shows (00h shows a blank).
char32_t cp437Glyph(unsigned char b);

// Appends the UTF-8 form of the glyph of `b` to `out`.
void appendGlyphUtf8(std::string& out, unsigned char b);

// The UTF-8 form of every byte of `text`, each as its glyph.
std::string toUtf8(std::string_view text);
// Appends toUtf8(text) to `out`.
void appendUtf8Text(std::string& out, std::string_view text);

// The number of bytes from `at` on that are printable ASCII (20h-7Eh):
// bytes whose glyph is the same character in every form the program sends.
inline std::size_t printableAsciiRun(std::string_view text, std::size_t at) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::size_t end = at;
  // Eight bytes at a time while none of them is 80h-FFh, below 20h or 7Fh
  // (a borrow may flag a good byte too: the byte loop below decides).
  for (; text.size() - end >= 8; end += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + end, 8);
    std::uint64_t del = word ^ (0x7F * kOnes);
    if (((word | ((word - 0x20 * kOnes) & ~word) | ((del - kOnes) & ~del)) & kHighs) != 0) break;
  }
  while (end < text.size() && static_cast<unsigned char>(text[end] - 0x20) < 0x5F) ++end;
  return end - at;
}

// The byte 20h-FEh or FFh whose glyph is `cp`; -1 when code page 437 has no
// printable byte for it (control glyphs and 7Fh are not taken from input).
int cp437FromUnicode(char32_t cp);

}  // namespace briskole

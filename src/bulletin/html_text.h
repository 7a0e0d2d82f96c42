#pragma once
// Text on the board's web page: every byte shown as the glyph the caller's
// terminal shows for it, and never read by the browser as markup.

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "base/cp437.h"

namespace briskole {

namespace html_detail {
// What the page holds for one byte: the UTF-8 of its glyph, or for "<",
// ">", "&", '"' and "'" a character reference; at most six bytes, padded
// to eight so that one copy a byte writes it.
struct Piece {
  char bytes[7];
  unsigned char size;
};
inline constexpr std::array<Piece, 256> kPieces = [] {
  std::array<Piece, 256> pieces{};
  for (int b = 0; b < 256; ++b) {
    Piece& piece = pieces[static_cast<std::size_t>(b)];
    std::string_view named = b == '<'    ? "&lt;"
                             : b == '>'  ? "&gt;"
                             : b == '&'  ? "&amp;"
                             : b == '"'  ? "&quot;"
                             : b == '\'' ? "&#39;"
                                         : "";
    for (char c : named) piece.bytes[piece.size++] = c;
    if (!named.empty()) continue;
    char32_t cp = kCp437Glyphs[b];
    if (cp < 0x80) {
      piece.bytes[piece.size++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      piece.bytes[piece.size++] = static_cast<char>(0xC0 | (cp >> 6));
      piece.bytes[piece.size++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      piece.bytes[piece.size++] = static_cast<char>(0xE0 | (cp >> 12));
      piece.bytes[piece.size++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      piece.bytes[piece.size++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return pieces;
}();
}  // namespace html_detail

// The most bytes putHtmlText writes for one byte of text, and past it.
inline constexpr std::size_t kHtmlBytesPerByte = sizeof(html_detail::Piece);

// The byte `b` of code-page-437 text, or `size` bytes of it at `from`, as HTML text, good in an
// element and in a quoted attribute alike: each byte as the UTF-8 of its
// glyph (00h-1Fh as the PC shows them, so no control ever reaches the
// page), and "<", ">", "&", '"' and "'" as character references. Written
// at `to`, which has room for kHtmlBytesPerByte a byte; returns the end
// of what it wrote.
inline char* putHtmlText(char* to, unsigned char b) {
  const html_detail::Piece& piece = html_detail::kPieces[b];
  std::memcpy(to, &piece, sizeof piece);
  return to + piece.size;
}
inline char* putHtmlText(char* to, const char* from, std::size_t size) {
  for (const char* c = from; c != from + size; ++c) to = putHtmlText(to, static_cast<unsigned char>(*c));
  return to;
}

// The same, appended to `out`.
void appendHtmlText(std::string& out, std::string_view text);

}  // namespace briskole

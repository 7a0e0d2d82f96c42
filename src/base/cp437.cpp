/*
 * Turns code page 437 bytes into UTF-8 through a glyph table, copying runs of printable ASCII
 * whole, and searches the same table for the way back.
 */
#include "base/cp437.h"

#include "base/utf8.h"

namespace briskole {

void appendGlyphUtf8(std::string& out, unsigned char b) { appendUtf8(out, kCp437Glyphs[b]); }

void appendUtf8Text(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = printableAsciiRun(text, at);
    out.append(text.data() + at, run);
    at += run;
    // The run may have ended the text; otherwise this byte needs the table.
    if (at < text.size()) appendGlyphUtf8(out, static_cast<unsigned char>(text[at++]));
  }
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendUtf8Text(out, text);
  return out;
}

int cp437FromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp < 0x80) return -1;
  for (int b = 0x80; b < 0x100; ++b) {
    if (kCp437Glyphs[b] == cp) return b;
  }
  return -1;
}

}  // namespace briskole

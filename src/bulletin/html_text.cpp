/*
 * Appends text as HTML in one pass, growing the string to the worst case and then trimming it.
 */
#include "bulletin/html_text.h"

namespace briskole {

void appendHtmlText(std::string& out, std::string_view text) {
  std::size_t start = out.size();
  // Eight bytes a character even for a one-byte glyph, since each copy writes a whole Piece.
  out.resize(start + text.size() * kHtmlBytesPerByte);
  char* end = putHtmlText(out.data() + start, text.data(), text.size());
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace briskole

#include "bulletin/caller_text.h"

#include <array>

namespace briskole {

namespace {

constexpr auto kHarmful = [] {
  std::array<bool, 256> harmful{};
  for (int b = 0; b < 0x20; ++b) harmful[static_cast<std::size_t>(b)] = true;
  // The lead-ins of the display codes of the BBS families: "%" (%CL, %PA),
  // "|" (|04 colours), "@" (@HANGUP@, @EXEC:...@, @TYPE:...@) and the
  // backtick (colours of yet another family).
  harmful[0x7F] = harmful['%'] = harmful['|'] = harmful['@'] = harmful['`'] = true;
  return harmful;
}();

}  // namespace

// One byte replaces one byte, so padding worked out from the original length still fits.
void makeHarmless(char* text, std::size_t size) {
  for (char* c = text; c != text + size; ++c) {
    if (kHarmful[static_cast<unsigned char>(*c)]) *c = '?';
  }
}

void appendHarmless(std::string& out, std::string_view text) {
  std::size_t start = out.size();
  out += text;
  makeHarmless(out.data() + start, text.size());
}

std::string harmless(std::string_view text) {
  std::string out(text);
  makeHarmless(out.data(), out.size());
  return out;
}

void appendRipEscaped(std::string& out, std::string_view text) {
  // The bytes between two that are escaped go in with one append.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t special = start;
    while (special < text.size() && !kRipEscaped[static_cast<unsigned char>(text[special])]) ++special;
    // Copies the run of ordinary bytes in one piece; it is empty when two special bytes are
    // adjacent.
    out.append(text.data() + start, special - start);
    if (special == text.size()) break;
    out += '\\';
    out += text[special];
    start = special + 1;
  }
}

}  // namespace briskole

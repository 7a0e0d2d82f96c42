#include "bulletin/html_text.h"

#include <array>

#include "base/cp437.h"

namespace briskole {
namespace {

// The bytes that go into the page as themselves: printable ASCII but the
// five that HTML reads as markup or as the end of an attribute.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = true;
  for (char c : {'<', '>', '&', '"', '\''}) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}();

std::string_view reference(char c) {
  switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return {};
  }
}

}  // namespace

void appendHtmlText(std::string& out, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && kPlain[static_cast<unsigned char>(text[run])]) ++run;
    out.append(text.data() + at, run - at);
    if (run == text.size()) break;
    std::string_view named = reference(text[run]);
    if (named.empty()) {
      appendGlyphUtf8(out, static_cast<unsigned char>(text[run]));
    } else {
      out += named;
    }
    at = run + 1;
  }
}

}  // namespace briskole

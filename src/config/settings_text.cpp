/*
 * Decides whether a settings file's bytes are code page 437 or UTF-8 and converts between the two.
 * Reading asks settingsEncoding first and decodes only on utf8; writing adds a byte-order mark to
 * any text beyond ASCII, so that the way back never rests on a guess. Both decoding loops advance
 * by the length decodeUtf8 sets.
 */
#include "config/settings_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/utf8.h"

namespace briskole {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Without the cast a signed char from 80h up would be negative and pass as ASCII.
bool allAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Counts the LF bytes before `at`, so a CR alone starts no new line.
int lineAt(std::string_view bytes, std::size_t at) {
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string codePoint(long cp) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // At least four digits: U+20AC starts at shift 12, U+1F600 at 16.
  for (int shift = cp > 0xFFFFF ? 20 : cp > 0xFFFF ? 16 : 12; shift >= 0; shift -= 4) digits += kHex[(cp >> shift) & 0xF];
  return "U+" + digits;
}

}  // namespace

SettingsEncoding settingsEncoding(std::string_view bytes, bool cut) {
  // Must come first: these bytes are no UTF-8 and would otherwise pass as code page 437.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // CONFIG keeps the lines after the four, so it can not mend this.
    throw Failure("", "read", "it is UTF-16 text")
        .withFix("save it as UTF-8: in Notepad, File, Save as, with the encoding UTF-8");
  }
  if (bytes.starts_with(kUtf8Mark)) return SettingsEncoding::utf8;
  // ASCII is the same in both, and most files are nothing else: the
  // decoding starts at the first byte beyond it.
  std::size_t first = 0;
  for (; bytes.size() - first >= 8; first += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + first, 8);
    // The mask holds the top bit of each of the eight bytes, so the byte order does not matter.
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (first < bytes.size() && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
  bool multiByte = false;
  for (std::size_t at = first, length = 1; at < bytes.size(); at += length) {
    long cp = decodeUtf8(bytes, at, length);
    // Must precede the next test, which would take the cut sequence for code page 437.
    if (cp == kCutUtf8 && cut) break;
    if (cp < 0) return SettingsEncoding::cp437;
    multiByte = multiByte || length > 1;
  }
  return multiByte ? SettingsEncoding::utf8 : SettingsEncoding::cp437;
}

std::string settingsFileText(std::string_view text) {
  if (allAscii(text)) return std::string(text);
  std::string out(kUtf8Mark);
  // An estimate: box-drawing characters take three bytes.
  out.reserve(kUtf8Mark.size() + 2 * text.size());
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    // Below 80h UTF-8 is ASCII, control bytes and all; the glyphs of the
    // control bytes would not read back as them.
    if (b < 0x80) {
      out += c;
    } else {
      appendGlyphUtf8(out, b);
    }
  }
  return out;
}

std::string settingsInCp437(std::string_view bytes, bool cut) {
  if (settingsEncoding(bytes, cut) == SettingsEncoding::cp437) return std::string(bytes);
  std::string out;
  // Starts at 3 after a mark, else at 0.
  for (std::size_t at = kUtf8Mark.size() * bytes.starts_with(kUtf8Mark), length = 1; at < bytes.size(); at += length) {
    long cp = decodeUtf8(bytes, at, length);
    if (cp == kCutUtf8 && cut) break;
    // Only a file with a mark gets here; without one, settingsEncoding has already decoded every
    // sequence.
    if (cp < 0) fail("", "read", "line " + std::to_string(lineAt(bytes, at)) + " is not UTF-8, as the byte-order mark at the start of the file says");
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    int b = cp437FromUnicode(static_cast<char32_t>(cp));
    if (b < 0) {
      fail("", "read", "line " + std::to_string(lineAt(bytes, at)) + " holds " + codePoint(cp) +
                           ", which code page 437 does not have");
    }
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace briskole

#include "bulletin/json_feed.h"

#include <array>
#include <charconv>

#include "base/cp437.h"
#include "config/date_format.h"

namespace briskole {
namespace {

using namespace std::string_view_literals;

void appendMoment(std::string& out, std::int64_t moment) {
  if (moment == kUnknownMoment) {
    out += "null"sv;
    return;
  }
  char text[24];
  std::size_t size = iso8601Utc(moment, text);
  out += '"';
  out.append(text, size);
  out += '"';
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The bytes that stand for themselves.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
    return plain;
  }();
  out += '"';
  // The bytes up to the first that needs more than itself (all of most
  // texts) go in with one append.
  std::size_t plain = 0;
  while (plain < text.size() && kPlain[static_cast<unsigned char>(text[plain])]) ++plain;
  out.append(text.data(), plain);
  text.remove_prefix(plain);
  // The rest a piece at a time into a buffer on the stack: a byte takes at
  // most six.
  constexpr std::size_t kPiece = 64;
  char buffer[6 * kPiece];
  for (std::size_t start = 0; start < text.size(); start += kPiece) {
    char* at = buffer;
    for (char c : text.substr(start, kPiece)) {
      auto b = static_cast<unsigned char>(c);
      if (kPlain[b]) {
        *at++ = c;
      } else if (b < 0x20 || b == 0x7F) {
        // The byte itself, not the glyph the screen shows for it, so that
        // a reader gets back the caller's bytes.
        *at++ = '\\';
        *at++ = 'u';
        *at++ = '0';
        *at++ = '0';
        *at++ = kHex[b >> 4];
        *at++ = kHex[b & 15];
      } else if (b == '"' || b == '\\') {
        *at++ = '\\';
        *at++ = c;
      } else {
        // Every glyph of 80h-FFh is below U+10000.
        char32_t cp = cp437Glyph(b);
        if (cp < 0x800) {
          *at++ = static_cast<char>(0xC0 | (cp >> 6));
        } else {
          *at++ = static_cast<char>(0xE0 | (cp >> 12));
          *at++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    out.append(buffer, static_cast<std::size_t>(at - buffer));
  }
  out += '"';
}

std::string jsonFeed(const std::string& bbsName, std::int64_t updated, const std::vector<ListedCaller>& callers) {
  std::string out;
  out.reserve(128 + callers.size() * 192);
  out += "{\"bbs\": "sv;
  appendJsonString(out, bbsName);
  out += ", \"updated\": "sv;
  appendMoment(out, updated);
  out += ", \"callers\": ["sv;
  for (std::size_t i = 0; i < callers.size(); ++i) {
    const CallerRecord& r = callers[i].record;
    out += i == 0 ? "\n" : ",\n";
    out += "  {\"number\": "sv;
    char number[16];
    auto [end, error] = std::to_chars(number, number + sizeof number, r.callerNumber);
    out.append(number, static_cast<std::size_t>(end - number));
    out += ", \"name\": "sv;
    appendJsonString(out, pascalText(r.callerName));
    out += ", \"location\": "sv;
    appendJsonString(out, pascalText(r.location));
    out += ", \"speed\": "sv;
    appendJsonString(out, pascalText(r.speedText));
    out += ", \"logon\": "sv;
    appendJsonString(out, pascalText(r.logonTime));
    out += ", \"new\": "sv;
    out += r.newUserFlag > 0 ? "true" : "false";
    out += ", \"seen\": "sv;
    appendMoment(out, callers[i].seen);
    out += '}';
  }
  out += callers.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace briskole

#include "bulletin/json_feed.h"

#include "base/cp437.h"
#include "config/date_format.h"

namespace briskole {
namespace {

void appendMoment(std::string& out, std::int64_t moment) {
  if (moment == kUnknownMoment) {
    out += "null";
    return;
  }
  out += '"';
  out += iso8601Utc(moment);
  out += '"';
}

template <std::size_t N>
std::string_view fieldText(const std::array<unsigned char, N>& field) {
  std::size_t length = field[0] < N - 1 ? field[0] : N - 1;
  return std::string_view(reinterpret_cast<const char*>(field.data()) + 1, length);
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      // The byte itself, not the glyph the screen shows for it, so that a
      // reader gets back the caller's bytes.
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x80) {
      out += c;
    } else {
      appendGlyphUtf8(out, b);
    }
  }
  out += '"';
}

std::string jsonFeed(const std::string& bbsName, std::int64_t updated, const std::vector<ListedCaller>& callers) {
  std::string out;
  out.reserve(128 + callers.size() * 192);
  out += "{\"bbs\": ";
  appendJsonString(out, bbsName);
  out += ", \"updated\": ";
  appendMoment(out, updated);
  out += ", \"callers\": [";
  for (std::size_t i = 0; i < callers.size(); ++i) {
    const CallerRecord& r = callers[i].record;
    out += i == 0 ? "\n" : ",\n";
    out += "  {\"number\": ";
    out += std::to_string(r.callerNumber);
    out += ", \"name\": ";
    appendJsonString(out, fieldText(r.callerName));
    out += ", \"location\": ";
    appendJsonString(out, fieldText(r.location));
    out += ", \"speed\": ";
    appendJsonString(out, fieldText(r.speedText));
    out += ", \"logon\": ";
    appendJsonString(out, fieldText(r.logonTime));
    out += ", \"new\": ";
    out += r.newUserFlag > 0 ? "true" : "false";
    out += ", \"seen\": ";
    appendMoment(out, callers[i].seen);
    out += '}';
  }
  out += callers.empty() ? "]}\n" : "\n]}\n";
  return out;
}

}  // namespace briskole

/*
 * Writes the feed as one string, piece by piece, with no JSON library. jsonFeed lays out the
 * document and its commas, appendJsonString quotes and converts the texts, and appendMoment writes
 * the times in UTC. The record's Pascal strings go through pascalText first.
 */
#include "bulletin/json_feed.h"

#include <charconv>

#include "base/cp437.h"
#include "base/calendar.h"

namespace briskole {
namespace {

using namespace std::string_view_literals;

void appendMoment(std::string& out, std::int64_t moment) {
  // The unknown moment is a marker and not a time, so it must be caught before the conversion;
  // null goes without quotes.
  if (moment == kUnknownMoment) {
    out += "null"sv;
    return;
  }
  out += '"';
  appendIso8601Utc(out, moment);
  out += '"';
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Runs of bytes that stand for themselves go in with one append each.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    // A plain byte just lengthens the run that began at plain. For a"b the quote at 1 flushes the
    // a, moves plain to 2 and is written escaped; the b goes in after the loop.
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    if (b < 0x20 || b == 0x7F) {
      // The byte itself, not the glyph the screen shows for it, so that a
      // reader gets back the caller's bytes.
      out += "\\u00"sv;
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else if (b == '"' || b == '\\') {
      out += '\\';
      out += text[i];
    } else {
      // What is left here is 80h to FFh, which have no UTF-8 form of their own.
      appendGlyphUtf8(out, b);
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

std::string jsonFeed(const std::string& bbsName, std::int64_t updated, const std::vector<ListedCaller>& callers,
                     const std::vector<IlcBoard>* boards) {
  std::string out;
  // A guess that spares reallocations; the string still grows when the texts are longer.
  out.reserve(128 + callers.size() * 192);
  out += "{\"bbs\": "sv;
  appendJsonString(out, bbsName);
  out += ", \"updated\": "sv;
  appendMoment(out, updated);
  out += ", \"callers\": ["sv;
  for (std::size_t i = 0; i < callers.size(); ++i) {
    const CallerRecord& r = callers[i].record;
    // The comma goes before each item but the first, since JSON allows none after the last.
    out += i == 0 ? "\n" : ",\n";
    out += "  {\"number\": "sv;
    char number[16];
    // The error is not looked at because the longest 32-bit number, -2147483648, takes 11 of the
    // 16 characters.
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
  out += callers.empty() ? "]" : "\n]";
  // A null pointer leaves the key out altogether, while an empty directory gives an empty array.
  if (boards != nullptr) {
    out += ", \"boards\": ["sv;
    for (std::size_t i = 0; i < boards->size(); ++i) {
      const IlcBoard& b = (*boards)[i];
      out += i == 0 ? "\n" : ",\n";
      out += "  {\"name\": "sv;
      appendJsonString(out, b.name);
      out += ", \"address\": "sv;
      appendJsonString(out, b.address);
      out += ", \"system\": "sv;
      appendJsonString(out, b.system);
      out += ", \"seen\": \""sv;
      // lastSeen is in minutes, so 29969141 becomes 2026-12-24T21:41:00, without the Z that
      // appendMoment's times carry.
      appendDateAndTime(out, utcWallTime(b.lastSeen * 60), 'T');
      out += "\", \"callers\": "sv;
      out += std::to_string(b.callers);
      out += '}';
    }
    out += boards->empty() ? "]" : "\n]";
  }
  out += "}\n";
  return out;
}

}  // namespace briskole

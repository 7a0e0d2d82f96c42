#include "config/own_settings.h"

#include <charconv>

#include "base/ascii.h"
#include "base/failure.h"

namespace briskole {
namespace {

constexpr char kEndOfFile = '\x1A';

// Longer than the name of any setting of these lines.
constexpr std::size_t kLongestName = 32;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// CONFIG writes the four settings and keeps these lines as they are, so
// only an edit mends them.
[[noreturn]] void failOnLine(int line, const std::string& what) {
  std::string number = std::to_string(line);
  throw Failure("", "read the settings", "line " + number + ": " + what).withFix("edit line " + number + "; CONFIG keeps it");
}

int numberValue(const char* name, std::string_view value, int line, int low, int high) {
  int number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    failOnLine(line, std::string(name) + " " + quoted(value) + " is not a number from " + std::to_string(low) +
                         " to " + std::to_string(high));
  }
  return number;
}

std::string formatValue(const char* name, std::string_view value, int line) {
  std::string bad = badConversion(value);
  if (!bad.empty()) {
    failOnLine(line, std::string(name) + " " + quoted(value) + " has \"" + bad +
                         "\"; only %Y %y %m %d %e %b %a %H %I %M %p %% are known");
  }
  return std::string(value);
}

bool yesOrNo(std::string_view value, int line) {
  // In any case of a-z, compared where the value lies.
  if (sameIgnoringCase(value, "YES")) return true;
  if (sameIgnoringCase(value, "NO")) return false;
  failOnLine(line, "sauce \"" + std::string(value) + "\" is neither yes nor no");
}

}  // namespace

OwnSettings parseOwnSettings(std::string_view lines, int firstLine) {
  lines = lines.substr(0, lines.find(kEndOfFile));
  OwnSettings settings;
  int listLine = 0;
  int countLine = 0;
  int collapseLine = 0;
  int jsonLine = 0;
  int dateLine = 0;
  int timeLine = 0;
  int artLine = 0;
  int listartLine = 0;
  int sauceLine = 0;
  // Notes the line a single-valued setting is on; a second one would
  // silently win over the first, so it fails instead.
  auto once = [](int& seenOn, int line, const char* name) {
    if (seenOn != 0) failOnLine(line, std::string(name) + " is set again (first on line " + std::to_string(seenOn) + ")");
    seenOn = line;
  };
  IlcSettingsReader ilc;
  std::string ilcError;
  int line = firstLine;
  for (std::size_t start = 0; start < lines.size(); ++line) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string_view::npos) end = lines.size();
    std::string_view text = lines.substr(start, end - start);
    start = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = trimmed(text);
    if (text.empty() || text.front() == '#') continue;

    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) failOnLine(line, quoted(text) + " is not name=value");
    std::string_view name = trimmed(text.substr(0, equals));
    std::string_view value = trimmed(text.substr(equals + 1));
    // The system would cut a path at a zero byte: "LASTON.DAT\0" as the
    // list would have the lists written over the last-callers file.
    if (value.find('\0') != std::string_view::npos) failOnLine(line, "the value holds a zero byte");
    // Upper-cased on the stack and compared as a view: the length decides
    // before any byte does. A name too long for the buffer is no known one.
    char upper[kLongestName];
    std::string_view key;
    if (name.size() <= sizeof upper) {
      for (std::size_t i = 0; i < name.size(); ++i) upper[i] = upperCaseAscii(name[i]);
      key = std::string_view(upper, name.size());
    }
    if (key == "LIST") {
      once(listLine, line, "list");
      settings.list = value;
    } else if (key == "COUNT") {
      once(countLine, line, "count");
      settings.count = numberValue("count", value, line, kListCountMin, kListCountMax);
    } else if (key == "HIDE") {
      settings.hide.emplace_back(value);
    } else if (key == "COLLAPSE") {
      once(collapseLine, line, "collapse");
      settings.collapse = numberValue("collapse", value, line, 1, kCollapseMinutesMax);
    } else if (key == "JSON") {
      once(jsonLine, line, "json");
      settings.json = value;
    } else if (key == "DATEFMT") {
      once(dateLine, line, "datefmt");
      settings.dateFormat = formatValue("datefmt", value, line);
    } else if (key == "TIMEFMT") {
      once(timeLine, line, "timefmt");
      settings.timeFormat = formatValue("timefmt", value, line);
    } else if (key == "ART") {
      once(artLine, line, "art");
      settings.art = value;
    } else if (key == "LISTART") {
      once(listartLine, line, "listart");
      settings.listart = value;
    } else if (key == "SAUCE") {
      once(sauceLine, line, "sauce");
      settings.sauce = yesOrNo(value, line);
    } else if (ilc.take(key, value, line, settings.ilc, ilcError)) {
      if (!ilcError.empty()) failOnLine(line, ilcError);
    } else {
      failOnLine(line, "unknown setting " + quoted(name));
    }
  }
  if (!settings.listart.empty() && settings.list.empty()) {
    failOnLine(listartLine, "listart is set, but no list to draw it for");
  }
  if (auto missing = ilc.check(settings.ilc)) failOnLine(missing->first, missing->second);
  return settings;
}

}  // namespace briskole

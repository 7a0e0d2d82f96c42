#include "caller/interbbs.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <tuple>

#include "base/calendar.h"

namespace briskole {
namespace {

constexpr std::string_view kBegin = ">>> BEGIN";
constexpr std::string_view kEnd = ">>> END";
constexpr std::int64_t kMinutesPerDay = 24 * 60;

// The lines of `text`, each without its end (CR, LF or CR LF).
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// A number of one or two digits at the front of `text`, which is advanced.
bool twoDigits(std::string_view& text, unsigned& value, bool exactlyTwo) {
  std::size_t digits = 0;
  while (digits < text.size() && digits < 2 && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || (exactlyTwo && digits != 2)) return false;
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  return true;
}

bool skip(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<std::int64_t> dateDays(std::string_view date) {
  unsigned first = 0, second = 0, year = 0;
  if (!twoDigits(date, first, false) || !skip(date, '/') || !twoDigits(date, second, false) || !skip(date, '/') ||
      !twoDigits(date, year, true) || !date.empty()) {
    return std::nullopt;
  }
  unsigned month = first > 12 ? second : first;
  unsigned day = first > 12 ? first : second;
  std::int64_t fullYear = year < 80 ? 2000 + year : 1900 + year;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(fullYear, month)) return std::nullopt;
  return daysFromCivil(fullYear, month, day);
}

std::optional<std::int64_t> timeMinutes(std::string_view time) {
  unsigned hour = 0, minute = 0;
  if (!twoDigits(time, hour, false) || !skip(time, ':') || !twoDigits(time, minute, true) || minute > 59) {
    return std::nullopt;
  }
  if (time.empty()) {
    if (hour > 23) return std::nullopt;
  } else if (time.size() == 1 && (time[0] == 'a' || time[0] == 'A' || time[0] == 'p' || time[0] == 'P')) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour %= 12;
    if (time[0] == 'p' || time[0] == 'P') hour += 12;
  } else {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(hour) * 60 + minute;
}

}  // namespace

std::string rot47(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte <= 0x7E) c = static_cast<char>(0x21 + (byte + 0x0E) % 0x5E);
  }
  return out;
}

std::string ilcBody(const IlcFields& fields) {
  std::string body(kBegin);
  body += '\r';
  for (const std::string* field : {&fields.user, &fields.bbs, &fields.date, &fields.time, &fields.location,
                                   &fields.system, &fields.address}) {
    body += rot47(*field);
    body += '\r';
  }
  body += kEnd;
  body += '\r';
  return body;
}

std::optional<IlcFields> parseIlcBody(std::string_view text) {
  std::vector<std::string_view> lines = splitLines(text);
  auto begin = std::find(lines.begin(), lines.end(), kBegin);
  if (begin == lines.end()) return std::nullopt;
  auto end = std::find(begin + 1, lines.end(), kEnd);
  if (end == lines.end() || end - begin != 8) return std::nullopt;
  IlcFields fields;
  std::string* out[] = {&fields.user,     &fields.bbs,    &fields.date,   &fields.time,
                        &fields.location, &fields.system, &fields.address};
  for (int i = 0; i < 7; ++i) *out[i] = rot47(begin[1 + i]);
  return fields;
}

std::string ilcDate(const WallTime& local) {
  std::string date;
  appendTwoDigits(date, local.month);
  date += '/';
  appendTwoDigits(date, local.day);
  date += '/';
  appendTwoDigits(date, (local.year % 100 + 100) % 100);
  return date;
}

std::string ilcTime(const WallTime& local) {
  int hour = local.hour % 12;
  std::string time;
  appendTwoDigits(time, hour == 0 ? 12 : hour);
  time += ':';
  appendTwoDigits(time, local.minute);
  time += local.hour < 12 ? 'a' : 'p';
  return time;
}

std::optional<std::int64_t> ilcMinutes(std::string_view date, std::string_view time) {
  std::optional<std::int64_t> days = dateDays(date);
  std::optional<std::int64_t> minutes = timeMinutes(time);
  if (!days || !minutes) return std::nullopt;
  return *days * kMinutesPerDay + *minutes;
}

std::int64_t wallClockMinutes(const WallTime& local) {
  return daysFromCivil(local.year, static_cast<unsigned>(local.month), static_cast<unsigned>(local.day)) *
             kMinutesPerDay +
         local.hour * 60 + local.minute;
}

std::vector<IlcEntry> ilcEntries(const std::vector<IlcFields>& oldestFirst, std::int64_t nowMinutes,
                                 std::size_t count) {
  std::vector<IlcEntry> entries;
  for (auto it = oldestFirst.rbegin(); it != oldestFirst.rend(); ++it) {
    std::optional<std::int64_t> minutes = ilcMinutes(it->date, it->time);
    if (!minutes || *minutes > nowMinutes + kMinutesPerDay) continue;
    entries.push_back({*it, *minutes});
  }
  // Newest first; stable, so that of two at the same minute the later post
  // comes first.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IlcEntry& a, const IlcEntry& b) { return a.minutes > b.minutes; });
  std::set<std::tuple<std::string, std::string, std::int64_t>> seen;
  std::vector<IlcEntry> listed;
  for (IlcEntry& entry : entries) {
    if (listed.size() >= count) break;
    if (!seen.emplace(entry.fields.user, entry.fields.bbs, entry.minutes).second) continue;
    listed.push_back(std::move(entry));
  }
  return listed;
}

}  // namespace briskole

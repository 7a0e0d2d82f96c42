/*
 * Turns the last-caller records found in an echo area into a dated list without repeats, and
 * builds the text of a record to post. ilcRead drives the reading: it picks messages by sender and
 * subject, parseIlcText decodes each body from one of two layouts, and ilcEntries settles the
 * dates, drops what cannot be used and sorts. One IlcCounts travels along, so skips from parsing
 * and from dating end up in the same totals, which ilcSkipNotice and ilcCountsText print.
 * ilcBoards groups such a list by board and depends on its newest-first order.
 */
#include "caller/interbbs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "base/ascii.h"
#include "base/calendar.h"

namespace briskole {
namespace {

// unquoted strips the leading ">>> " when a text is read, which is why parseIlcText looks for the
// bare words BEGIN and END.
constexpr std::string_view kBegin = ">>> BEGIN";
constexpr std::string_view kEnd = ">>> END";
constexpr std::int64_t kMinutesPerDay = 24 * 60;

// The lines of `text`, each without its end (CR, LF or CR LF).
std::vector<std::string_view> splitLines(std::string_view text) {
  // The views point into `text`, which must outlive them. A blank line is kept as an empty view,
  // because parseIlcText tells the layouts apart by counting lines. A line end that closes the
  // text adds no further empty line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    // Without this stop the next line would read one past the last character.
    if (end == text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

// A number of `fewest` to `most` digits at the front of `text`, which is
// advanced past it.
bool digitsAt(std::string_view& text, std::size_t fewest, std::size_t most, unsigned& value) {
  std::size_t digits = 0;
  while (digits < text.size() && digits < most && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // On failure neither `text` nor `value` changes. Digits beyond `most` stay at the front of
  // `text`, so the caller's next check, for a separator or the end, rejects a number that is too
  // long.
  if (digits < fewest) return false;
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  return true;
}

bool skip(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool isDateSeparator(char c) { return c == '/' || c == '-' || c == '.'; }

std::optional<std::int64_t> civilDays(std::int64_t year, unsigned month, unsigned day) {
  // The month is checked first, so daysInMonth is asked only about months 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return daysFromCivil(year, month, day);
}

// The days of `date` in each order it reads in.
IlcDateReadings dateDays(std::string_view date) {
  unsigned first = 0, second = 0, third = 0;
  std::string_view rest = date;
  if (!digitsAt(rest, 1, 4, first)) return {};
  // The count of digits written, not the value, tells a year from a day or month.
  const std::size_t firstDigits = date.size() - rest.size();
  if (firstDigits == 3 || rest.empty() || !isDateSeparator(rest.front())) return {};
  // The second separator must equal the first: 03/04-24 has no reading.
  const char separator = rest.front();
  rest.remove_prefix(1);
  if (!digitsAt(rest, 1, 2, second) || !skip(rest, separator)) return {};
  // Nothing may follow the third number, so for an accepted date the size left here is that
  // number's digit count.
  const std::size_t lastDigits = rest.size();
  if (!digitsAt(rest, 1, 4, third) || !rest.empty()) return {};
  if (firstDigits == 4) {
    // A year first is followed by the month.
    if (lastDigits > 2) return {};
    // Only one order is possible here and it is filed as month first, so ilcEntries counts such a
    // date as month first too.
    return {civilDays(first, second, third), std::nullopt};
  }
  std::int64_t year = third;
  if (lastDigits == 2) {
    year = third < 80 ? 2000 + third : 1900 + third;
  } else if (lastDigits != 4) {
    return {};
  }
  // 03/04/24 gives 4 March and 3 April 2024; 25/12/99 gives only the second reading, as there is
  // no month 25.
  return {civilDays(year, first, second), civilDays(year, second, first)};
}

std::optional<std::int64_t> timeMinutes(std::string_view time) {
  unsigned hour = 0, minute = 0, second = 0;
  if (!digitsAt(time, 1, 2, hour) || !skip(time, ':') || !digitsAt(time, 2, 2, minute) || minute > 59) {
    return std::nullopt;
  }
  // Seconds are checked for form and range, then dropped, since the result is in whole minutes.
  if (skip(time, ':') && (!digitsAt(time, 2, 2, second) || second > 59)) return std::nullopt;
  if (time.empty()) {
    if (hour > 23) return std::nullopt;
  } else if (time.size() == 1 && (time[0] == 'a' || time[0] == 'A' || time[0] == 'p' || time[0] == 'P')) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // Hour 12 becomes 0 before the afternoon's 12 is added: 12:05a gives 5 and 12:05p gives 12 *
    // 60 + 5 = 725.
    hour %= 12;
    if (time[0] == 'p' || time[0] == 'P') hour += 12;
  } else {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(hour) * 60 + minute;
}

// A line of the record without the ">" and blanks a quoting reader puts
// before it.
std::string_view unquoted(std::string_view line) {
  // One run of ">" and then one run of blanks is dropped: ">>> BEGIN" becomes "BEGIN", but "> >
  // BEGIN" becomes "> BEGIN" and matches no marker. A line of nothing else gives an empty view.
  std::size_t start = line.find_first_not_of('>');
  start = start == std::string_view::npos ? line.size() : line.find_first_not_of(' ', start);
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// Empty parts are kept, so "a||c" gives three and an empty line gives one. namedFields pairs names
// with values by position, and a dropped part would shift the values under the wrong names.
std::vector<std::string_view> splitAtBars(std::string_view line) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    std::size_t bar = line.find('|', start);
    parts.push_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// `lines` must point at seven lines, which parseIlcText has counted. rot47 keeps the length, so a
// field can be measured before it is decoded.
std::optional<IlcRecord> sevenLines(const std::string_view* lines) {
  IlcRecord record;
  IlcFields& f = record.fields;
  std::string* out[] = {&f.user, &f.bbs, &f.date, &f.time, &f.location, &f.system, &f.address};
  // The lines are taken as they stand: ">" is the rot47 of "m", so a ">"
  // at the front of one is a field's first letter.
  for (int i = 0; i < 7; ++i) {
    if (lines[i].size() > kIlcFieldMax) return std::nullopt;
    *out[i] = rot47(lines[i]);
  }
  return record;
}

std::optional<IlcRecord> namedFields(std::string_view namesLine, std::string_view valuesLine) {
  // Decoding comes before splitting because rot47 changes the bars as well: "|" is sent as "M".
  // Both strings must live as long as `name` and `value`, whose views point into them.
  std::string names = rot47(unquoted(namesLine));
  std::string values = rot47(unquoted(valuesLine));
  std::vector<std::string_view> name = splitAtBars(names);
  std::vector<std::string_view> value = splitAtBars(values);
  if (name.size() != value.size()) return std::nullopt;
  IlcRecord record;
  record.format = IlcFormat::namedFields;
  IlcFields& f = record.fields;
  std::string city, country;
  const struct {
    const char* name;
    std::string* field;
  } kNames[] = {{"alias", &f.user}, {"bbs", &f.bbs}, {"city", &city}, {"country", &country}, {"system", &f.system}};
  bool epoch = false, alias = false, bbs = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The bound covers values of unknown names too, so one oversized column rejects the whole
    // record.
    if (value[i].size() > kIlcFieldMax) return std::nullopt;
    if (sameIgnoringCase(name[i], "epoch") && !epoch) {
      std::string_view digits = value[i];
      auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), record.unixTime);
      // from_chars stops at the first character that is no digit, so the test of `end` rejects
      // "123x". It would accept a leading minus, which is therefore tested separately.
      if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || digits[0] == '-') {
        return std::nullopt;
      }
      epoch = true;
      continue;
    }
    for (const auto& known : kNames) {
      if (!sameIgnoringCase(name[i], known.name)) continue;
      // The first alias and the first bbs win, while a repeated city, country or system overwrites
      // the earlier one.
      if (known.field == &f.user) {
        if (alias) break;
        alias = true;
      } else if (known.field == &f.bbs) {
        if (bbs) break;
        bbs = true;
      }
      *known.field = std::string(value[i]);
      break;
    }
  }
  if (!epoch || !alias || !bbs) return std::nullopt;
  // With either part empty the sum is just the other one, without a stray comma. Two full parts
  // make 80 + 2 + 80 = 162 bytes, so the result is cut back to the limit below.
  f.location = city.empty() || country.empty() ? city + country : city + ", " + country;
  if (f.location.size() > kIlcFieldMax) f.location.resize(kIlcFieldMax);
  return record;
}

}  // namespace

bool isIlcMessage(const JamMessage& message) {
  return sameIgnoringCase(message.sender, kIlcSender) && sameIgnoringCase(message.subject, kIlcSubject);
}

std::string rot47(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    unsigned char byte = static_cast<unsigned char>(c);
    // The 94 characters from 21h to 7Eh form a ring and each moves half way round: "!" (21h)
    // becomes 21h + 2Fh = 50h, "P", and "P" becomes 21h + 0, "!" again.
    if (byte >= 0x21 && byte <= 0x7E) c = static_cast<char>(0x21 + (byte + 0x0E) % 0x5E);
  }
  return out;
}

// An empty field still gets its CR, so seven lines stand between the markers and parseIlcText can
// read them back. rot47 leaves CR and LF alone, so one inside a field would add a line and upset
// that count.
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

std::optional<IlcRecord> parseIlcText(std::string_view text) {
  std::vector<std::string_view> lines = splitLines(text);
  auto isMarker = [](std::string_view marker) {
    return [marker](std::string_view line) { return unquoted(line) == marker; };
  };
  auto begin = std::find_if(lines.begin(), lines.end(), isMarker("BEGIN"));
  if (begin == lines.end()) return std::nullopt;
  // The search starts after BEGIN, so an END before it is ignored.
  auto end = std::find_if(begin + 1, lines.end(), isMarker("END"));
  if (end == lines.end()) return std::nullopt;
  // The distance includes the BEGIN line: seven lines between the markers make 8, two make 3.
  if (end - begin == 8) return sevenLines(&begin[1]);
  if (end - begin == 3) return namedFields(begin[1], begin[2]);
  return std::nullopt;
}

std::string ilcDate(const WallTime& local) {
  std::string date;
  appendTwoDigits(date, local.month);
  date += '/';
  appendTwoDigits(date, local.day);
  date += '/';
  // The remainder of a negative year is negative in C++; adding 100 brings it into 0 to 99.
  appendTwoDigits(date, (local.year % 100 + 100) % 100);
  return date;
}

std::string ilcTime(const WallTime& local) {
  // The reverse of timeMinutes: hour 0 is written 12 with "a", hour 12 is 12 with "p", and 13:07
  // becomes 01:07p.
  int hour = local.hour % 12;
  std::string time;
  appendTwoDigits(time, hour == 0 ? 12 : hour);
  time += ':';
  appendTwoDigits(time, local.minute);
  time += local.hour < 12 ? 'a' : 'p';
  return time;
}

IlcDateReadings ilcDateReadings(std::string_view date, std::string_view time) {
  std::optional<std::int64_t> minutes = timeMinutes(time);
  if (!minutes) return {};
  IlcDateReadings days = dateDays(date);
  auto at = [&](const std::optional<std::int64_t>& day) -> std::optional<std::int64_t> {
    if (!day) return std::nullopt;
    // 01/02/70 at 12:05a gives 1 * 1440 + 5 = 1445 month first (2 January) and 31 * 1440 + 5 =
    // 44645 day first (1 February).
    return *day * kMinutesPerDay + *minutes;
  };
  return {at(days.monthFirst), at(days.dayFirst)};
}

std::optional<std::int64_t> ilcMinutes(std::string_view date, std::string_view time) {
  IlcDateReadings readings = ilcDateReadings(date, time);
  return readings.monthFirst ? readings.monthFirst : readings.dayFirst;
}

std::int64_t wallClockMinutes(const WallTime& local) {
  // On the same scale as ilcDateReadings, but the date is not checked here as civilDays checks it.
  return daysFromCivil(local.year, static_cast<unsigned>(local.month), static_cast<unsigned>(local.day)) *
             kMinutesPerDay +
         local.hour * 60 + local.minute;
}

std::vector<IlcEntry> ilcEntries(const std::vector<IlcRecord>& oldestFirst, const IlcClock& clock,
                                 IlcCounts& counts) {
  enum Order : std::uint8_t { kMonthFirst, kDayFirst, kUnixTime };
  // The order each board is seen to use: a date that reads one way only
  // tells it. A board seen using both tells nothing.
  struct Seen {
    bool monthFirst = false;
    bool dayFirst = false;
  };
  std::map<std::string, Seen, std::less<>> boards;
  std::vector<IlcDateReadings> readings(oldestFirst.size());
  // This pass must finish before any date is settled, since the telling date may be in a later
  // post than the doubtful one. 25/12/24 marks its board as day first; 03/04/24 marks nothing.
  for (std::size_t i = 0; i < oldestFirst.size(); ++i) {
    const IlcRecord& record = oldestFirst[i];
    if (record.format != IlcFormat::sevenLines) continue;
    readings[i] = ilcDateReadings(record.fields.date, record.fields.time);
    if (readings[i].monthFirst.has_value() == readings[i].dayFirst.has_value()) continue;
    Seen& seen = boards[record.fields.address];
    (readings[i].dayFirst ? seen.dayFirst : seen.monthFirst) = true;
  }
  auto knownDayFirst = [&](const std::string& address) {
    auto board = boards.find(address);
    // Only day first needs asking about, because month first is already the fallback below.
    return board != boards.end() && board->second.dayFirst && !board->second.monthFirst;
  };

  struct Candidate {
    IlcEntry entry;
    Order order;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(oldestFirst.size());
  // Going from the last post to the first puts later posts ahead, an order the stable sort keeps
  // among equal minutes.
  for (std::size_t i = oldestFirst.size(); i-- > 0;) {
    const IlcRecord& record = oldestFirst[i];
    std::int64_t minutes = 0;
    Order order = kUnixTime;
    if (record.format == IlcFormat::namedFields) {
      minutes = clock.wallClockOf(record.unixTime);
    } else {
      const IlcDateReadings& read = readings[i];
      if (!read.monthFirst && !read.dayFirst) {
        ++counts.unreadable;
        continue;
      }
      order = read.monthFirst ? kMonthFirst : kDayFirst;
      // 05/05/24 gives the same minute both ways, so nothing is left to settle and it counts as
      // month first.
      if (read.monthFirst && read.dayFirst && *read.monthFirst != *read.dayFirst) {
        // The poster wrote the message just after the call, by its own clock.
        std::int64_t written = record.dateWritten / 60;
        std::int64_t offMonthFirst = std::abs(*read.monthFirst - written);
        std::int64_t offDayFirst = std::abs(*read.dayFirst - written);
        // For 03/04/24 in a message written on 3 April 2024, month first is 30 days off and day
        // first is close, so day first wins. A tie, or no written date, leaves the choice to the
        // board's habit.
        if (record.dateWritten != 0 && offMonthFirst != offDayFirst) {
          order = offMonthFirst < offDayFirst ? kMonthFirst : kDayFirst;
        } else if (knownDayFirst(record.fields.address)) {
          order = kDayFirst;
        }
      }
      minutes = order == kMonthFirst ? *read.monthFirst : *read.dayFirst;
    }
    // A date exactly one day ahead still passes.
    if (minutes > clock.nowMinutes + kMinutesPerDay) {
      ++counts.ahead;
      continue;
    }
    candidates.push_back({{record.fields, minutes, record.format}, order});
  }
  // Newest first; stable, so that of two at the same minute the later post
  // comes first.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.entry.minutes > b.entry.minutes; });
  std::set<std::tuple<std::string, std::string, std::int64_t>> seen;
  std::vector<IlcEntry> entries;
  entries.reserve(candidates.size());
  for (Candidate& candidate : candidates) {
    const IlcEntry& entry = candidate.entry;
    // The set keeps its own copies of the strings, as the entry is moved from below. The first of
    // equal entries is kept, which after the sort is the later post. User and board are compared
    // exactly, case included.
    if (!seen.emplace(entry.fields.user, entry.fields.bbs, entry.minutes).second) {
      ++counts.repeated;
      continue;
    }
    // Each entry kept adds one to a format count and one to a date-order count, so both groups
    // have the same sum.
    ++counts.entries[static_cast<std::size_t>(entry.format)];
    ++(candidate.order == kMonthFirst ? counts.monthFirst : candidate.order == kDayFirst ? counts.dayFirst
                                                                                        : counts.unixTimes);
    entries.push_back(std::move(candidate.entry));
  }
  return entries;
}

IlcRead ilcRead(const JamArea& area, const IlcClock& clock) {
  IlcRead read;
  read.counts.messagesRead = area.looked;
  read.counts.tooLarge = area.tooLarge;
  read.counts.budgetSpent = area.budgetSpent;
  read.damage = area.damage;
  std::vector<IlcRecord> records;
  records.reserve(area.messages.size());
  for (const JamMessage& message : area.messages) {
    if (!isIlcMessage(message)) continue;
    std::optional<IlcRecord> record = parseIlcText(message.text);
    if (!record) {
      ++read.counts.unreadable;
      continue;
    }
    // parseIlcText sees only the text and leaves this at 0, which ilcEntries would take as no
    // written date.
    record->dateWritten = message.dateWritten;
    records.push_back(std::move(*record));
  }
  // The records keep the area's order, which must be oldest first for ilcEntries. It adds its own
  // unreadable dates to the texts already counted above.
  read.entries = ilcEntries(records, clock, read.counts);
  return read;
}

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "2 too large, 1 unreadable", or the one reason alone.
std::string skipReasons(const IlcCounts& counts) {
  const std::pair<std::size_t, const char*> reasons[] = {
      {counts.tooLarge, "too large"}, {counts.unreadable, "unreadable"}, {counts.ahead, "dated ahead"}};
  std::string text;
  std::size_t kinds = 0;
  for (const auto& [count, why] : reasons) kinds += count > 0;
  for (const auto& [count, why] : reasons) {
    if (count == 0) continue;
    if (!text.empty()) text += ", ";
    // A single reason needs no number, because the callers print the total in front and it would
    // be the same.
    text += kinds == 1 ? std::string(why) : std::to_string(count) + " " + why;
  }
  return text;
}

}  // namespace

std::string ilcSkipNotice(const IlcCounts& counts) {
  if (counts.skipped() == 0) return "";
  return "skipped " + counted(counts.skipped(), "InterBBS message", "InterBBS messages") + ": " + skipReasons(counts);
}

std::string ilcCountsText(const IlcCounts& counts) {
  std::size_t seven = counts.entries[static_cast<std::size_t>(IlcFormat::sevenLines)];
  std::size_t named = counts.entries[static_cast<std::size_t>(IlcFormat::namedFields)];
  std::string text = counted(counts.messagesRead, "message", "messages") + " read, " +
                     counted(seven + named, "InterBBS entry", "InterBBS entries") + " (" + std::to_string(seven) +
                     " in seven lines, " + std::to_string(named) + " in named fields; dated " +
                     std::to_string(counts.monthFirst) + " month first, " + std::to_string(counts.dayFirst) +
                     " day first, " + std::to_string(counts.unixTimes) + " by Unix time)";
  if (counts.skipped() > 0) {
    text += ", skipped " + std::to_string(counts.skipped()) + " (" + skipReasons(counts) + ")";
  }
  // Repeats are reported apart because skipped() does not include them.
  if (counts.repeated > 0) text += ", " + std::to_string(counts.repeated) + " repeated";
  if (counts.budgetSpent) text += ", reading stopped at its budget";
  return text;
}

std::vector<IlcBoard> ilcBoards(const std::vector<IlcEntry>& newestFirst) {
  std::vector<IlcBoard> boards;
  for (const IlcEntry& entry : newestFirst) {
    // The named form carries no address: its records are of the board of
    // that name whatever its address.
    const std::string& address = entry.fields.address;
    // An entry without an address joins the first board of its name in the list, the one seen most
    // recently.
    auto board = std::find_if(boards.begin(), boards.end(), [&](const IlcBoard& b) {
      return sameIgnoringCase(b.name, entry.fields.bbs) &&
             (sameIgnoringCase(b.address, address) || b.address.empty() || address.empty());
    });
    if (board == boards.end()) {
      // The entries come newest first, so the one that creates a board supplies its system and
      // last-seen time. The callers start at 0 because the entry is counted below.
      boards.push_back({entry.fields.bbs, address, entry.fields.system, entry.minutes, 0});
      board = boards.end() - 1;
    }
    // A board first met without an address takes that of the next entry that has one. For one name
    // with no address, then A, then B, the first two share a board and B starts another.
    if (board->address.empty()) board->address = address;
    ++board->callers;
  }
  return boards;
}

}  // namespace briskole

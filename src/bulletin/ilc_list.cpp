// The InterBBS list's rows, and its plain and ANSI forms: a double frame
// titled "InterBBS Last Callers" over the board's name, a heading row and
// one row an entry. With the most entries either fills a 25-row screen
// without scrolling, the BBS's pause code included.

#include "bulletin/ilc_list.h"

#include <algorithm>

#include "bulletin/bulletin_writer.h"
#include "bulletin/bulletins.h"
#include "bulletin/caller_text.h"

namespace briskole {
namespace {

constexpr char kTitle[] = "InterBBS Last Callers";
// FFh shows as a blank in code page 437; the letter after it is no hex digit, so the escape ends
// there.
constexpr char kCredit[] = "Created by - BRISKOLE v1.20 - by\xFFKestrune";
const std::string kIndent(5, ' ');

// Keeps the tens and units with a leading zero, so 7 gives 07 and 123 gives 23; the value must not
// be negative.
std::string twoDigits(std::int64_t value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// Days since 1970 back to a civil date.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // Counts from 1 March of year 0 instead, which puts a leap day last in its year. Day 0 becomes
  // 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, so 1 January, and 1969 steps on to 1970.
  z += 719468;
  // An era is 400 years, or 146097 days; the shift before dividing rounds down below zero, which
  // keeps doe from 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year counted from March, so they belong to the next calendar
  // year.
  y += m <= 2;
}

// Text longer than the width loses its end, and an odd blank goes to the right: six letters in 67
// cells get 30 blanks before and 31 after.
std::string centred(std::string_view text, int width) {
  text = text.substr(0, static_cast<std::size_t>(width));
  std::string row(static_cast<std::size_t>(width), ' ');
  row.replace((static_cast<std::size_t>(width) - text.size()) / 2, text.size(), text);
  return row;
}

std::size_t shownOf(const std::vector<IlcEntry>& entries) { return std::min(entries.size(), kIlcListMax); }

}  // namespace

IlcCells ilcCells(const IlcEntry& entry) {
  // Rounds down to whole days, so a moment before 1970 still has a minute of the day from 0 to
  // 1439: -1 gives day -1, minute 1439.
  std::int64_t days = entry.minutes >= 0 ? entry.minutes / 1440 : (entry.minutes - 1439) / 1440;
  std::int64_t minute = entry.minutes - days * 1440;
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  civilFromDays(days, year, month, day);
  std::int64_t hour = minute / 60 % 12;
  // Minute 1301 is hour 9 of the half from 720 on, so 09:41p; hour 0 of either half is written 12.
  IlcCells cells = {
      harmless(entry.fields.user),
      harmless(entry.fields.bbs),
      twoDigits(month) + "/" + twoDigits(day) + "/" + twoDigits(year % 100),
      twoDigits(hour == 0 ? 12 : hour) + ":" + twoDigits(minute % 60) + (minute < 720 ? "a" : "p"),
      harmless(entry.fields.location),
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].resize(std::min(cells[i].size(), static_cast<std::size_t>(kIlcColumns[i].width)));
  }
  return cells;
}

IlcCells ilcHeadings() {
  IlcCells cells;
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = kIlcColumns[i].heading;
  return cells;
}

std::string ilcRow(const IlcCells& cells) {
  std::string row(kIlcRowWidth, ' ');
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t width = std::min(cells[i].size(), static_cast<std::size_t>(kIlcColumns[i].width));
    // Takes out as many bytes as it puts in, so the row keeps its length and a wide cell cannot
    // push the next column along.
    row.replace(static_cast<std::size_t>(kIlcColumns[i].offset), width, cells[i], 0, width);
  }
  return row;
}

// Fifteen entries make 24 lines: six above the rows, then the frame's foot, the credit and the
// pause code.
std::string asciiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries) {
  auto frame = [](char left, char right) { return kIndent + left + std::string(kIlcRowWidth, '\xCD') + right; };
  auto framed = [](const std::string& inside) { return kIndent + "\xBA" + inside + "\xBA"; };
  BulletinWriter out;
  out.line("%CL");
  out.line(frame('\xC9', '\xBB'));
  out.line(framed(centred(kTitle, kIlcRowWidth)));
  out.line(framed(centred(settings.bbsName, kIlcRowWidth)));
  out.line(frame('\xCC', '\xB9'));
  out.line(framed(ilcRow(ilcHeadings())));
  for (std::size_t i = 0; i < shownOf(entries); ++i) out.line(framed(ilcRow(ilcCells(entries[i]))));
  if (entries.empty()) out.line(framed(centred(kNoIlcText, kIlcRowWidth)));
  out.line(frame('\xC8', '\xBC'));
  out.line(kIndent + kCredit);
  if (wantsPause(settings)) out.line("%PA");
  return out.bytes();
}

std::string ansiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries) {
  // Every line starts at an absolute position, so no CR LF moves the drawing.
  auto at = [](int row, int col) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; };
  constexpr int kLeft = 6;
  // Starts with a reset, so the frame looks the same after any row colour; framed() sends it again
  // before the right edge for that reason.
  const char* const kFrame = "\x1b[0;1;34;40m";
  auto framed = [&](int row, const char* colour, const std::string& inside) {
    return at(row, kLeft) + kFrame + "\xB3" + colour + inside + kFrame + "\xB3";
  };
  BulletinWriter out;
  out.line("\x1b[0m\x1b[2J");
  int row = 1;
  out.line(at(row++, kLeft) + kFrame + "\xDA" + std::string(kIlcRowWidth, '\xC4') + "\xBF");
  out.line(framed(row++, "\x1b[1;36m", centred(kTitle, kIlcRowWidth)));
  out.line(framed(row++, "\x1b[0;1;35m", centred(settings.bbsName, kIlcRowWidth)));
  out.line(at(row++, kLeft) + kFrame + "\xC3" + std::string(kIlcRowWidth, '\xC4') + "\xB4");
  out.line(framed(row++, "\x1b[0;37m", ilcRow(ilcHeadings())));
  for (std::size_t i = 0; i < shownOf(entries); ++i) {
    out.line(framed(row++, i % 2 == 0 ? "\x1b[1;33m" : "\x1b[1;32m", ilcRow(ilcCells(entries[i]))));
  }
  if (entries.empty()) out.line(framed(row++, "\x1b[1;33m", centred(kNoIlcText, kIlcRowWidth)));
  out.line(at(row++, kLeft) + kFrame + "\xC0" + std::string(kIlcRowWidth, '\xC4') + "\xD9");
  // With fifteen entries the frame's foot is on row 21 and this on 22, which leaves room for the
  // pause code below.
  out.line(at(row, kLeft) + "\x1b[0;1;30m- BRISKOLE v1.20 - By Kestrune\x1b[0m");
  if (wantsPause(settings)) out.line("%PA");
  return out.bytes();
}

}  // namespace briskole

#pragma once
// BRISKOLE's own settings: the name=value lines of briskole.cfg that follow
// the line in which the fourth setting ends. Boards without them get no
// list of last callers.

#include <string>
#include <string_view>
#include <vector>

namespace briskole {

inline constexpr int kListCountMin = 1;
inline constexpr int kListCountMax = 15;
inline constexpr int kListCountDefault = 10;

struct OwnSettings {
  // Path and base name of the list bulletins, without extension; empty: no list.
  std::string list;
  // Entries in the list, kListCountMin to kListCountMax.
  int count = kListCountDefault;
  // Callers' names that are never listed (compared without regard to a-z case).
  std::vector<std::string> hide;
  // Path and base name of the sysop's bulletin templates, <art>.rip, .ans and
  // .asc; empty: the built-in bulletins.
  std::string art{};
  // Path and base name of the list templates, <listart>.top.ans and so on;
  // empty: the built-in lists. Needs `list`.
  std::string listart{};
  // A SAUCE record at the end of every .ans and .asc written.
  bool sauce = false;

  bool operator==(const OwnSettings&) const = default;
};

// Reads `lines`, whose first line is line `firstLine` of the file. Lines end
// in LF or CR LF; a 1Ah byte ends the file; blank lines and lines starting
// with "#" are skipped. Names are compared without regard to a-z case.
// Fails, naming the line, on a line that is not name=value, an unknown name,
// a bad count, a sauce other than yes or no, listart without list, or a
// setting other than hide given twice.
OwnSettings parseOwnSettings(std::string_view lines, int firstLine);

}  // namespace briskole

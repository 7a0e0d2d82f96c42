#pragma once
// BRISKOLE's own settings: the name=value lines of briskole.cfg that follow
// the line in which the fourth setting ends. Boards without them get no
// list of last callers.

#include <string>
#include <string_view>
#include <vector>

#include "config/ilc_settings.h"
#include "config/date_format.h"

namespace briskole {

inline constexpr int kListCountMin = 1;
inline constexpr int kListCountMax = 15;
inline constexpr int kListCountDefault = 10;
inline constexpr int kCollapseMinutesMax = 1440;

struct OwnSettings {
  // Path and base name of the list bulletins, without extension; empty: no list.
  std::string list;
  // Entries in the list, kListCountMin to kListCountMax.
  int count = kListCountDefault;
  // Callers' names that are never listed (compared without regard to a-z case).
  std::vector<std::string> hide;
  // Minutes within which a caller's next call replaces the newest entry
  // of the same name instead of adding one, 1 to kCollapseMinutesMax; 0: off.
  int collapse = 0;
  // Path of the JSON feed of the last callers; empty: none.
  std::string json{};
  // How a caller's date and time of day are shown (see date_format.h).
  std::string dateFormat = kDefaultDateFormat;
  std::string timeFormat = kDefaultTimeFormat;
  // Path and base name of the sysop's bulletin templates, <art>.rip, .ans and
  // .asc; empty: the built-in bulletins.
  std::string art{};
  // Path and base name of the list templates, <listart>.top.ans and so on;
  // empty: the built-in lists. Needs `list`.
  std::string listart{};
  // A SAUCE record at the end of every .ans and .asc written.
  bool sauce = false;
  // The board's callers shared over its FTN network.
  IlcSettings ilc{};

  bool operator==(const OwnSettings&) const = default;
};

// Reads `lines`, whose first line is line `firstLine` of the file. Lines end
// in LF or CR LF; a 1Ah byte ends the file; blank lines and lines starting
// with "#" are skipped. Names are compared without regard to a-z case.
// Fails, naming the line, on a line that is not name=value, an unknown name,
// a bad count, collapse or date format, a sauce other than yes or no,
// listart without list, or a setting other than hide given twice; and on
// bad InterBBS settings.
OwnSettings parseOwnSettings(std::string_view lines, int firstLine);

}  // namespace briskole

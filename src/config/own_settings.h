#pragma once
// BRISKOLE's own settings: the name=value lines of briskole.cfg that follow
// the line in which the fourth setting ends. Boards without them get no
// list of last callers.

#include <cstddef>
#include <optional>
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
inline constexpr std::size_t kSpeedLabelMax = 12;

// What a caller's speed is shown as: a speedlabel= line.
struct SpeedLabel {
  // The speed as the line gives it; a number when it is digits alone.
  std::string speed;
  std::optional<double> number;
  // At most kSpeedLabelMax bytes, shown made harmless like a caller text.
  std::string label;

  bool operator==(const SpeedLabel&) const = default;
};

// The first of `labels` for a caller's speed, stored as `speedText` with
// the numeric value `value`: a number is compared with the value, a text
// with the speed text, the letters a-z in either case. Null when none is.
const SpeedLabel* speedLabelFor(const std::vector<SpeedLabel>& labels, std::string_view speedText, double value);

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
  // Path of the board's web page; empty: none.
  std::string html{};
  // Path of a .woff2 or .ttf font the page's screens are drawn in; empty:
  // the browser's own monospace font. Needs `html`.
  std::string htmlFont{};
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
  // What speeds are shown as, in file order; no two of the same speed.
  std::vector<SpeedLabel> speedLabels{};
  // The board's callers shared over its FTN network.
  IlcSettings ilc{};

  bool operator==(const OwnSettings&) const = default;
};

// Reads `lines`, whose first line is line `firstLine` of the file, by the
// rows of the settings table (settings_table.h). Lines end in LF or CR LF; a
// 1Ah byte ends the file; blank lines and lines starting with "#" are
// skipped. Names are compared without regard to a-z case. Fails, naming the
// line and saying that only an edit mends it, on a line that is not
// name=value, an unknown name, a value its kind does not take, a setting
// that may not repeat given twice, or a setting without one it needs.
OwnSettings parseOwnSettings(std::string_view lines, int firstLine);

}  // namespace briskole

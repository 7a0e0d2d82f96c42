#pragma once
// The InterBBS settings among BRISKOLE's own lines (ilcarea=, ilcaddress=,
// ilcpost=, ilclist=, ilccount=, ilcsystem=, ilcart=): where the board's echo area
// of last callers is, whether this board's callers are posted into it, and
// where the list of every board's callers goes, and in what art. They are
// read as rows of the settings table (settings_table.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace briskole {

inline constexpr int kIlcCountMin = 1;
inline constexpr int kIlcCountMax = 15;
inline constexpr int kIlcCountDefault = 10;
inline constexpr std::size_t kIlcSystemMax = 30;

#ifdef _WIN32
inline constexpr char kIlcSystemDefault[] = "Windows";
#else
inline constexpr char kIlcSystemDefault[] = "Linux";
#endif

struct IlcSettings {
  // The echo area's JAM base: its path without .jhr/.jdt/.jdx/.jlr; empty: none.
  std::string area;
  // The board's FTN address as zone:net/node or zone:net/node.point.
  std::string address;
  // Post this board's callers into the area.
  bool post = false;
  // Path and base name of the InterBBS list bulletins; empty: none.
  std::string list;
  int count = kIlcCountDefault;
  std::string system = kIlcSystemDefault;
  // Path and base name of the InterBBS list's templates, <art>.top.ans and
  // so on; empty: the built-in list. Needs `list`.
  std::string art{};

  bool operator==(const IlcSettings&) const = default;
};

}  // namespace briskole

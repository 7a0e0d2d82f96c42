#pragma once
// The InterBBS settings among BRISKOLE's own lines (ilcarea=, ilcaddress=,
// ilcpost=, ilclist=, ilccount=, ilcsystem=, ilcart=): where the board's echo area
// of last callers is, whether this board's callers are posted into it, and
// where the list of every board's callers goes, and in what art.

#include <optional>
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

// Reads the InterBBS settings from the own lines, one line at a time, and
// says on which line each was set.
class IlcSettingsReader {
 public:
  // Takes the line when `key` (upper-cased) is an InterBBS setting: true,
  // and `error` says what is wrong with the value, if anything. False for
  // any other setting.
  bool take(std::string_view key, std::string_view value, int line, IlcSettings& settings, std::string& error);
  // After the last line: what is missing for the settings to work
  // together, with the line to blame; nullopt when nothing is.
  std::optional<std::pair<int, std::string>> check(const IlcSettings& settings) const;

 private:
  int areaLine_ = 0;
  int addressLine_ = 0;
  int postLine_ = 0;
  int listLine_ = 0;
  int countLine_ = 0;
  int systemLine_ = 0;
  int artLine_ = 0;
};

}  // namespace briskole

#pragma once
// The InterBBS settings among BRISKOLE's own lines (ilcarea=, ilcaddress=,
// ilcpost=, ilcpkt=, ilcpktto=, ilcpktpassword=, ilcpkttag=, ilclist=,
// ilccount=, ilcsystem=, ilcart=, ilcboards=, ilcboardsart=): where the
// board's echo area of last callers is, whether this board's callers are
// posted into it, directly or as packets through the tosser's inbound, and
// where the list of every board's callers and the directory of the boards
// go, and in what art. They are read as rows of the settings table
// (settings_table.h).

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
  // The tosser's inbound: each post goes there as a packet, which the
  // tosser tosses into the area; empty: posts are appended to the area.
  std::string packet{};
  // The tosser's FTN address, the packets' destination.
  std::string packetTo{};
  // The password the tosser knows the board by; empty: none.
  std::string packetPassword{};
  // The echo area's tag, for the packets' AREA: line.
  std::string packetTag{};
  // Path and base name of the InterBBS list bulletins; empty: none.
  std::string list;
  int count = kIlcCountDefault;
  std::string system = kIlcSystemDefault;
  // Path and base name of the InterBBS list's templates, <art>.top.ans and
  // so on; empty: the built-in list. Needs `list`.
  std::string art{};
  // Path and base name of the directory of the boards seen in the area;
  // empty: none.
  std::string boards{};
  // Its templates, as `art` is the list's. Needs `boards`.
  std::string boardsArt{};

  bool operator==(const IlcSettings&) const = default;
};

// Whether the board shows what its area holds: the InterBBS list or the
// board directory.
inline bool showsIlcArea(const IlcSettings& ilc) { return !ilc.list.empty() || !ilc.boards.empty(); }

}  // namespace briskole

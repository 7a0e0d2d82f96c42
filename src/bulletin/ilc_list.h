#pragma once
// The InterBBS list: the last callers of every board of the network, as
// their boards posted them, in the three forms of the bulletins. An entry
// is one row of kIlcRowWidth cells: user, board, date, time, location, each
// made harmless and cut to its column.

#include <array>
#include <string>
#include <vector>

#include "bulletin/art_bulletins.h"
#include "caller/interbbs.h"
#include "config/settings.h"

namespace briskole {

struct IlcColumn {
  int offset;  // first cell, from 0
  int width;
  const char* heading;
};

inline constexpr int kIlcRowWidth = 67;
inline constexpr std::array<IlcColumn, 5> kIlcColumns = {{
    {1, 18, "User"},
    {20, 17, "Board"},
    {38, 8, "Date"},
    {47, 6, "Time"},
    {54, 12, "From"},
}};

using IlcCells = std::array<std::string, kIlcColumns.size()>;

// The entry's cells: its texts made harmless and cut to their columns; the
// date as mm/dd/yy and the time as hh:mma/hh:mmp, whatever order and style
// its board posted them in.
IlcCells ilcCells(const IlcEntry& entry);
IlcCells ilcHeadings();
// The cells at their columns and blanks around them: kIlcRowWidth bytes.
std::string ilcRow(const IlcCells& cells);

inline constexpr char kNoIlcText[] = "No caller of the network seen yet";
inline constexpr std::size_t kIlcListMax = 15;

// `entries` newest first; the first kIlcListMax of them are listed.
std::string ripIlcList(const Settings& settings, const std::vector<IlcEntry>& entries);
std::string ansiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries);
std::string asciiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries);

// The codes of an entry for the sysop's templates: USER, BBSNAME (its
// board), FROM, SYSTEM and ADDRESS made harmless, DATE and TIME in the
// list's style, POS (from 1, the newest), and the list's COUNT and BBS
// (this board's name).
ArtValues ilcArtValues(const Settings& settings, const IlcEntry& entry, std::size_t position, std::size_t count);

// The InterBBS list of `form` from the sysop's templates: the top and the
// bottom with BBS and COUNT, the middle once for each of the first
// kIlcListMax entries, and the pause code.
std::string ilcArtList(const ListArt& art, ArtForm form, const Settings& settings,
                       const std::vector<IlcEntry>& entries);

}  // namespace briskole

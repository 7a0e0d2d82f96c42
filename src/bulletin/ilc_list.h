#pragma once
// The InterBBS list (list_table.h): the last callers of every board of the
// network, as their boards posted them. An entry's row holds its user,
// board, date, time and location, each made harmless and cut to its
// column; the sysop's templates (ilcart=) may draw it instead.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/art_bulletins.h"
#include "bulletin/list_table.h"
#include "caller/interbbs.h"
#include "config/settings.h"

namespace briskole {

inline constexpr std::array<ListColumn, 5> kIlcColumns = {{
    {1, 18, "User"},
    {20, 17, "Board"},
    {38, 8, "Date"},
    {47, 6, "Time"},
    {54, 12, "From"},
}};

inline constexpr char kNoIlcText[] = "No caller of the network seen yet";
inline constexpr std::size_t kIlcListMax = 15;

inline constexpr ListKind kInterBbsList{kIlcColumns, "InterBBS Last Callers", 161, ListLook::box, kNoIlcText,
                                        kIlcListMax};

// An entry's date and time as the lists show them: its minutes are those
// of its board's wall clock, broken down as they stand, in no time zone.
WallTime ilcShownMoment(std::int64_t minutes);

// The entry's cells: its texts made harmless and cut to their columns; the
// date as mm/dd/yy and the time as hh:mma/hh:mmp, whatever order and style
// its board posted them in.
ListCells ilcCells(const IlcEntry& entry);

// The codes of an entry for the sysop's templates: USER, BBSNAME (its
// board), FROM, SYSTEM and ADDRESS made harmless, DATE and TIME in the
// list's style, POS (from 1, the newest), and the list's COUNT and BBS
// (this board's name).
ArtValues ilcArtValues(const Settings& settings, const IlcEntry& entry, std::size_t position, std::size_t count);

// The InterBBS list of `form` of `entries` (newest first, the first
// kIlcListMax of them shown): from the sysop's templates when there are
// any (the top and the bottom with BBS and COUNT, the middle once for each
// entry, and the pause code), else the built-in list.
std::string ilcListFile(const std::optional<ListArt>& art, ArtForm form, const Settings& settings,
                        const std::vector<IlcEntry>& entries);

// The built-in list of each form.
std::string ripIlcList(const Settings& settings, const std::vector<IlcEntry>& entries);
std::string ansiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries);
std::string asciiIlcList(const Settings& settings, const std::vector<IlcEntry>& entries);

}  // namespace briskole

#pragma once
// The board directory (list_table.h): the boards of the network that the
// InterBBS area's entries name, the one seen last first. A board's row
// holds its name, address and system, made harmless and cut to their
// columns, the date of its newest entry and the number of its entries;
// the sysop's templates (ilcboardsart=) may draw it instead.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/art_bulletins.h"
#include "bulletin/list_table.h"
#include "caller/interbbs.h"
#include "config/settings.h"

namespace briskole {

inline constexpr std::array<ListColumn, 5> kBoardColumns = {{
    {1, 20, "Board"},
    {22, 15, "Address"},
    {38, 11, "System"},
    {50, 8, "Seen"},
    {59, 7, "Callers", true},
}};

inline constexpr char kNoBoardsText[] = "No board of the network seen yet";
inline constexpr std::size_t kBoardDirectoryMax = 15;

inline constexpr ListKind kBoardDirectory{kBoardColumns, "InterBBS Boards", 205, ListLook::box, kNoBoardsText,
                                          kBoardDirectoryMax};

// The board's cells: its texts made harmless and cut to their columns,
// the date it was last seen as mm/dd/yy, its callers in full.
ListCells boardCells(const IlcBoard& board);

// The codes of a board for the sysop's templates: BBSNAME, ADDRESS and
// SYSTEM made harmless, DATE and TIME of its newest entry in the InterBBS
// list's style, CALLERS, POS (from 1, the one seen last), and the list's
// COUNT and BBS (this board's name).
ArtValues boardArtValues(const Settings& settings, const IlcBoard& board, std::size_t position, std::size_t count);

// The board directory of `form` of `boards` (the one seen last first, the
// first kBoardDirectoryMax of them shown): from the sysop's templates
// when there are any, else the built-in list.
std::string boardDirectoryFile(const std::optional<ListArt>& art, ArtForm form, const Settings& settings,
                               const std::vector<IlcBoard>& boards);

}  // namespace briskole

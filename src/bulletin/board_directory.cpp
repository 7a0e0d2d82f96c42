/*
 * Turns the boards of the network into the bytes of their directory, in the form asked for.
 * boardDirectoryFile hands listOrArtFile two callbacks over the same vector: one gives a board's
 * five cells for the built-in table, the other its codes for a template. Both make the board's
 * texts harmless, but only the cells are cut to the columns.
 */
#include "bulletin/board_directory.h"

#include "bulletin/caller_text.h"
#include "bulletin/ilc_list.h"

namespace briskole {

ListCells boardCells(const IlcBoard& board) {
  return {
      harmlessCell(board.name, kBoardColumns[0]),
      harmlessCell(board.address, kBoardColumns[1]),
      harmlessCell(board.system, kBoardColumns[2]),
      ilcDate(ilcShownMoment(board.lastSeen)),
      std::to_string(board.callers),
  };
}

ArtValues boardArtValues(const Settings& settings, const IlcBoard& board, std::size_t position, std::size_t count) {
  // DATE and TIME are both taken from this one shown moment, so they agree.
  WallTime seen = ilcShownMoment(board.lastSeen);
  ArtValues values;
  values.set("BBSNAME", harmless(board.name))
      .set("ADDRESS", harmless(board.address))
      .set("SYSTEM", harmless(board.system))
      .set("DATE", ilcDate(seen))
      .set("TIME", ilcTime(seen))
      .setNumber("CALLERS", std::to_string(board.callers))
      .setNumber("POS", std::to_string(position))
      .setNumber("COUNT", std::to_string(count))
      .set("BBS", settings.bbsName);
  return values;
}

std::string boardDirectoryFile(const std::optional<ListArt>& art, ArtForm form, const Settings& settings,
                               const std::vector<IlcBoard>& boards) {
  return listOrArtFile(
      kBoardDirectory, art, form, settings, boards.size(), [&](std::size_t i) { return boardCells(boards[i]); },
      [&](std::size_t i, std::size_t position, std::size_t shown) {
        return boardArtValues(settings, boards[i], position, shown);
      });
}

}  // namespace briskole

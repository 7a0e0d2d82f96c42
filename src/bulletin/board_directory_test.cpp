/*
 * Checks the directory from a single row up to whole files. The cells and their row are compared
 * as exact text, then files of twenty oversized boards are measured against the screen, and
 * templates are filled and compared byte for byte. The helpers seen and widest build the boards
 * for these tests.
 */
#include "bulletin/board_directory.h"

#include <gtest/gtest.h>

#include "support/ansi_screen.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// A board last seen at `date` `time` (as a record writes them).
IlcBoard seen(std::string name, std::string address, std::string system, const char* date, const char* time,
              std::size_t callers) {
  // The values go in by position, so their order must stay that of IlcBoard's members.
  return {std::move(name), std::move(address), std::move(system), ilcMinutes(date, time).value(), callers};
}

TEST(BoardCells, TextsMadeHarmlessAndCutTheDateAndTheCallers) {
  struct Case {
    const char* name;
    IlcBoard board;
    ListCells cells;
  } cases[] = {
      {"a board", seen("Harbour Light", "21:1/100", "Linux", "12/24/26", "09:41p", 3),
       {"Harbour Light", "21:1/100", "Linux", "12/24/26", "3"}},
      {"the named form's board, of no address", seen("Far Board", "", "BSD", "1/2/27", "00:05", 1),
       {"Far Board", "", "BSD", "01/02/27", "1"}},
      {"codes and control bytes from another board",
       seen("@HANGUP@`4|1K", "21:1/1\x1b[2J", "%CL\r\n", "12/24/26", "09:41p", 12),
       {"?HANGUP??4?1K", "21:1/1?[2J", "?CL??", "12/24/26", "12"}},
      {"long texts cut to their columns",
       seen(std::string(40, 'B'), "65535:65535/65535.65535", std::string(40, 'S'), "12/24/26", "09:41p", 1000),
       {std::string(20, 'B'), "65535:65535/655", std::string(11, 'S'), "12/24/26", "1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(boardCells(c.board), c.cells);
  }
  // The callers stand at the right of their column, under its heading.
  EXPECT_EQ(listRow(boardCells(cases[0].board), kBoardColumns),
            " Harbour Light        21:1/100        Linux       12/24/26       3 ");
  EXPECT_EQ(listRow(listHeadings(kBoardColumns), kBoardColumns),
            " Board                Address         System      Seen     Callers ");
}

// Each text is longer than its column (40 over 20, 30 over 15, 40 over 11), so a missing cut would
// show as a line that is too wide.
std::vector<IlcBoard> widest(std::size_t n) {
  std::vector<IlcBoard> boards;
  for (std::size_t i = 0; i < n; ++i) {
    boards.push_back(
        seen(std::string(40, 'B'), std::string(30, 'A'), std::string(40, 'S'), "12/24/26", "09:41p", 9999));
  }
  return boards;
}

TEST(BoardDirectory, EveryFormFitsTheScreenWithTheMostBoards) {
  Settings s{std::string(80, 'N'), "", "", "Y"};
  std::string asc = boardDirectoryFile(std::nullopt, ArtForm::asc, s, widest(20));
  std::size_t lines = 0;
  // Steps over each CR LF by two bytes; text after the last one would be neither counted nor
  // measured.
  for (std::size_t start = 0, end; (end = asc.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    EXPECT_LE(end - start, 79u) << asc.substr(start, end - start);
  }
  EXPECT_EQ(lines, 24u);  // 15 boards and the pause code: a 25-row screen does not scroll

  AnsiScreen screen;
  screen.playCp437(boardDirectoryFile(std::nullopt, ArtForm::ans, s, widest(20)));
  EXPECT_EQ(screen.scrolls(), 0);
  EXPECT_EQ(screen.text(20, 8, 20), std::string(20, 'B'));  // the 15th board
  // CP437 byte C4 is the horizontal line: the box closes right under the 15th board, and the other
  // five are not drawn.
  EXPECT_EQ(screen.text(21, 8, 20), utf8(std::string(20, '\xC4')));

  Settings none{"My BBS", "", "", "N"};
  for (ArtForm form : {ArtForm::rip, ArtForm::ans, ArtForm::asc}) {
    EXPECT_NE(boardDirectoryFile(std::nullopt, form, none, {}).find(kNoBoardsText), std::string::npos);
  }
}

TEST(BoardDirectory, TheSysopsTemplatesFilledWithTheBoardsCodes) {
  Settings s{"Harbour Light", "", "", "Y"};
  ListArt art{ArtTemplate::parse("@BBS@: @COUNT@ boards\r\n"),
              ArtTemplate::parse("@POS:>2@ @BBSNAME:10@|@ADDRESS@|@SYSTEM@|@DATE@ @TIME@|@CALLERS:>3@|@USER@\r\n"),
              ArtTemplate::parse("-- @COUNT@\r\n")};
  // 24 can not be a month, so "24/12/26" is read day first and shown as 12/24/26, and 21:41 as
  // 09:41p. The escape byte becomes ? before the name is cut to ten: "Quiet? Mod". USER is no code
  // of a board and stays as written.
  std::vector<IlcBoard> boards = {seen("Quiet\x1b Modem @HANGUP@", "21:1/101", "Amiga|OS", "24/12/26", "21:41", 7),
                                  seen("B", "", "Linux", "12/23/26", "12:05a", 1)};
  EXPECT_EQ(boardDirectoryFile(art, ArtForm::asc, s, boards),
            "Harbour Light: 2 boards\r\n"
            " 1 Quiet? Mod|21:1/101|Amiga?OS|12/24/26 09:41p|  7|@USER@\r\n"
            " 2 B         ||Linux|12/23/26 12:05a|  1|@USER@\r\n"
            "-- 2\r\n%PA\r\n");
  // The template puts POS first, two wide, so a 16th row would start its line with "16 ". The
  // limit of 15 holds for templates too.
  EXPECT_EQ(boardDirectoryFile(art, ArtForm::asc, s, widest(20)).find("\n16 "), std::string::npos);
  EXPECT_NE(boardDirectoryFile(art, ArtForm::asc, s, widest(20)).find("\n15 "), std::string::npos);
}

}  // namespace
}  // namespace briskole

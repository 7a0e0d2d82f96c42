/*
 * Checks the InterBBS list at three levels: the cells of one entry, the built-in files, and a file
 * drawn from the sysop's templates. Entries are built by entry() from the texts a board would
 * post, so the reading of dates and times is exercised too. The ANSI file is played into an
 * AnsiScreen and read back by row and column, while the others are searched or compared as text.
 */
#include "bulletin/ilc_list.h"

#include <gtest/gtest.h>

#include "support/ansi_screen.h"

namespace briskole {
namespace {

using namespace briskole::testing;

IlcEntry entry(IlcFields fields) {
  IlcEntry e{std::move(fields), 0};
  // The fields have been moved into e by now, so they are read from there. A date or time that
  // does not parse makes value() throw and fails the test.
  e.minutes = ilcMinutes(e.fields.date, e.fields.time).value();
  return e;
}

TEST(IlcCells, TextsMadeHarmlessCutAndTheDateAndTimeInOneStyle) {
  struct Case {
    const char* name;
    IlcFields fields;
    ListCells cells;
  } cases[] = {
      {"month first, 12-hour", {"Jane Doe", "Lab BBS A", "12/24/26", "09:41p", "Localhost", "", ""},
       {"Jane Doe", "Lab BBS A", "12/24/26", "09:41p", "Localhost"}},
      {"day first, 24-hour", {"Joe", "B", "24/12/26", "21:41", "Here", "", ""},
       {"Joe", "B", "12/24/26", "09:41p", "Here"}},
      {"midnight and noon", {"a", "b", "1/2/80", "00:05", "", "", ""}, {"a", "b", "01/02/80", "12:05a", ""}},
      {"noon", {"a", "b", "02/29/24", "12:00", "", "", ""}, {"a", "b", "02/29/24", "12:00p", ""}},
      {"codes and control bytes from another board",
       {"\x1b[2J%CL", "|1K!\\", "12/24/26", "09:41p", "\r\nX\x7f", "", ""},
       {"?[2J?CL", "?1K!\\", "12/24/26", "09:41p", "??X?"}},
      {"long texts cut to their columns",
       {std::string(40, 'U'), std::string(40, 'B'), "12/24/26", "09:41p", std::string(40, 'L'), "", ""},
       {std::string(18, 'U'), std::string(17, 'B'), "12/24/26", "09:41p", std::string(12, 'L')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ilcCells(entry(c.fields)), c.cells);
  }
  // Each gap follows from the column offsets: User ends at 5 and Board starts at 20, so 15 blanks;
  // the whole row is 67 cells.
  EXPECT_EQ(listRow(listHeadings(kIlcColumns), kIlcColumns), " User" + std::string(15, ' ') + "Board" + std::string(13, ' ') + "Date" +
                                       std::string(5, ' ') + "Time   From" + std::string(9, ' '));
}

// Texts of 40 characters exceed the widest column, 18, so each text shown has to be cut.
std::vector<IlcEntry> longest(std::size_t n) {
  std::vector<IlcEntry> entries;
  for (std::size_t i = 0; i < n; ++i) {
    entries.push_back(entry({std::string(40, 'U'), std::string(40, 'B'), "12/24/26", "09:41p", std::string(40, 'L'),
                             "", ""}));
  }
  return entries;
}

TEST(IlcList, EveryFormFitsTheScreenWithTheMostEntries) {
  Settings s{std::string(80, 'N'), "", "", "Y"};
  std::string asc = asciiIlcList(s, longest(20));
  std::size_t lines = 0;
  // Counts the lines ended by CR LF and holds each to 79 characters, so that none reaches the last
  // column of the screen.
  for (std::size_t start = 0, end; (end = asc.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    EXPECT_LE(end - start, 79u) << asc.substr(start, end - start);
  }
  EXPECT_EQ(lines, 24u);  // 15 entries and the pause code: a 25-row screen does not scroll

  AnsiScreen screen;
  screen.playCp437(ansiIlcList(s, longest(20)));
  EXPECT_EQ(screen.scrolls(), 0);
  // The first entry is on row 6, so the 15th is on 6 + 14 = 20. Row 21 must then be the frame's
  // line, although 20 entries were given.
  EXPECT_EQ(screen.text(6, 8, 18), std::string(18, 'U'));
  EXPECT_EQ(screen.text(20, 8, 18), std::string(18, 'U'));  // the 15th entry
  EXPECT_EQ(screen.text(21, 8, 18), utf8(std::string(18, '\xC4')));
}

TEST(IlcList, NoEntriesYet) {
  Settings s{"My BBS", "", "", "N"};
  std::string asc = asciiIlcList(s, {});
  // The message has 33 characters, and 17 blanks on either side fill the 67 cells inside the
  // frame.
  EXPECT_NE(asc.find("\xBA" + std::string(17, ' ') + kNoIlcText + std::string(17, ' ') + "\xBA"), std::string::npos);
  // The last setting is N here, so no pause code may follow the list.
  EXPECT_EQ(asc.find("%PA"), std::string::npos);
  EXPECT_NE(ripIlcList(s, {}).find(kNoIlcText), std::string::npos);
  AnsiScreen screen;
  screen.playCp437(ansiIlcList(s, {}));
  EXPECT_EQ(screen.text(6, 24, 33), kNoIlcText);
}

TEST(IlcArtList, TheSysopsTemplatesFilledWithTheEntriesCodes) {
  Settings s{"Harbour Light", "", "", "Y"};
  ListArt art{ArtTemplate::parse("@BBS@: @COUNT@ callers\r\n"),
              ArtTemplate::parse("@POS:>2@ @USER:10@|@BBSNAME@|@DATE@ @TIME@|@FROM@|@SYSTEM@|@ADDRESS@|@BBS@|@CLS@\r\n"),
              ArtTemplate::parse("-- @COUNT@\r\n")};
  std::vector<IlcEntry> entries = {
      entry({"Jane %PA Doe", "Quiet\x1b Modem", "24/12/26", "21:41", "Oslo\r", "Linux", "21:1/101"}),
      entry({"Joe", "B", "12/23/26", "12:05a", "Kiel", "Amiga|OS", "2:5/0.1"}),
  };
  EXPECT_EQ(ilcListFile(art, ArtForm::asc, s, entries),
            "Harbour Light: 2 callers\r\n"
            " 1 Jane ?PA D|Quiet? Modem|12/24/26 09:41p|Oslo?|Linux|21:1/101|Harbour Light|@CLS@\r\n"
            " 2 Joe       |B|12/23/26 12:05a|Kiel|Amiga?OS|2:5/0.1|Harbour Light|@CLS@\r\n"
            "-- 2\r\n%PA\r\n");
  // A .rip's values are escaped for RIPscrip.
  EXPECT_NE(ilcListFile(art, ArtForm::rip, s, entries).find("Amiga?OS"), std::string::npos);
  // A row starts with its position, so a 16th would show as 16 right after a line feed. Finding
  // the 15th the same way proves that the search would have seen it.
  EXPECT_EQ(ilcListFile(art, ArtForm::asc, s, longest(20)).find("\n16 "), std::string::npos);
  EXPECT_NE(ilcListFile(art, ArtForm::asc, s, longest(20)).find("\n15 "), std::string::npos);
}

}  // namespace
}  // namespace briskole

/*
 * Fills small templates with known callers and compares the result byte for byte with the expected
 * bulletin or list. Single bulletins go from callerArtValues to artBulletin. Lists go from
 * listCallerArtValues to artListOfCodes, which carries the .rip state through top, middles and
 * bottom. The callers come from the support helpers, and board() supplies the settings.
 */
#include "bulletin/art_bulletins.h"

#include <gtest/gtest.h>

#include "support/callers.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// The default turns the pause code on, so a test that expects bare art must pass "n". The "|" in
// the board's name shows whether a value was escaped for a .rip.
Settings board(const char* pause = "y") { return Settings{"My|BBS", "LASTON.DAT", "lastcall", pause}; }

const char kEveryCode[] = "@BBS@/@NAME@/@FIRST@/@FROM@/@TIME@/@NEW@/@WAS@/@SPEED@/@NUMBER@";

TEST(ArtBulletin, EveryCodeAsTheBuiltInBulletinsWriteIt) {
  CallerFields longest = longestCaller("My|BBS");
  longest.callerName = "@BBS@%x";
  struct Case {
    const char* name;
    CallerFields caller;
    ArtForm form;
    std::string want;
    std::string before = "";  // the art's bytes before the codes
  } cases[] = {
      {"plain", johnQPublic(), ArtForm::asc,
       "My|BBS/JOHN Q PUBLIC/JOHN/Springfield, USA/21:34/Yep!/Was/14,400/12,345"},
      {"caller texts made harmless, the board's name is the sysop's", hostileCaller("My|BBS"), ArtForm::ans,
       std::string("My|BBS/?[2J?" "?!?1K?\\ X/?[2J?" "?!?1K?\\/???c0F?/??[5m\\/Nope/Wasn't/-300/-5")},
      {"every value escaped on a .rip's line of commands", hostileCaller("My|BBS"), ArtForm::rip,
       std::string("!|#My\\|BBS/?[2J?" "?\\!?1K?\\\\ X/?[2J?" "?\\!?1K?\\\\/???c0F?/??[5m\\\\/Nope/Wasn't/-300/-5"),
       "!|#"},
      {"none on a line of its text window", hostileCaller("My|BBS"), ArtForm::rip,
       std::string("My|BBS/?[2J?" "?!?1K?\\ X/?[2J?" "?!?1K?\\/???c0F?/??[5m\\/Nope/Wasn't/-300/-5")},
      {"numbers beyond the mask keep their %", longest, ArtForm::asc,
       std::string("My|BBS/?BBS??x/") + std::string(36, 'N') + "/" + std::string(30, 'L') +
           "/12:34:56/Nope/Wasn't/%1.00000E+09/%2.14748E+09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The codes take only the board's name from their settings; the pause code depends on the
    // board("n") given to artBulletin.
    EXPECT_EQ(artBulletin(ArtTemplate::parse(c.before + kEveryCode), c.form, board("n"),
                          callerArtValues(board(), c.caller)),
              c.want);
  }
}

// Only a final LF counts as a line end: "art\r" still gets a whole CR LF, while empty art gets
// none before the code.
TEST(ArtBulletin, ThePauseCodeIsALineOfItsOwnAfterTheArt) {
  struct Case {
    const char* name;
    const char* art;
    const char* pause;
    std::string want;
  } cases[] = {
      {"art ending in CR LF", "art\r\n", "Y", "art\r\n%PA\r\n"},
      {"art ending in LF", "art\n", "y", "art\n%PA\r\n"},
      {"art without a line end", "art", "y", "art\r\n%PA\r\n"},
      {"art ending in a lone CR", "art\r", "y", "art\r\r\n%PA\r\n"},
      {"empty art", "", "y", "%PA\r\n"},
      {"no pause", "art", "yes", "art"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(artBulletin(ArtTemplate::parse(c.art), ArtForm::asc, board(c.pause), ArtValues{}), c.want);
  }
}

TEST(ArtList, TopMiddleForEachCallerBottom) {
  // COUNT belongs to the ends and NAME and POS to the middle; a code without a value stays as
  // written. NAME:5 cuts "JOHN Q PUBLIC" to "JOHN " and fills an empty name with five blanks.
  ListArt art{ArtTemplate::parse("@BBS@ @COUNT@ @NAME@\r\n"), ArtTemplate::parse("@POS:>2@ @NAME:5@ @COUNT@\r\n"),
              ArtTemplate::parse("@POS@ end of @COUNT:^3@")};
  std::vector<CallerFields> callers = {johnQPublic(), emptyCaller("")};
  EXPECT_EQ(artListOfCodes(art, ArtForm::asc, board(), listCallerArtValues(board(), callers)),
            "My|BBS 2 @NAME@\r\n 1 JOHN  @COUNT@\r\n 2       @COUNT@\r\n@POS@ end of  2 \r\n%PA\r\n");
  // With no entries the middle is left out, and the ends still show a count of 0.
  EXPECT_EQ(artListOfCodes(art, ArtForm::asc, board("n"), {}), "My|BBS 0 @NAME@\r\n@POS@ end of  0 ");
  ListArt onlyMiddle{{}, ArtTemplate::parse("!|#@POS@@SEEN@;"), {}};
  std::vector<ArtValues> codes = listCallerArtValues(board("n"), callers, kEveryCallerCode,
                                                     [](ArtValues& codes, const CallerFields&, std::size_t position) {
                                                       // callerArtValues never sets SEEN, so its value here
                                                       // comes from this callback alone. The "|" must be
                                                       // escaped on the line of commands.
                                                       codes.set("SEEN", position == 1 ? "|" : "x");
                                                     });
  EXPECT_EQ(artListOfCodes(onlyMiddle, ArtForm::rip, board("n"), codes), "!|#1\\|;!|#2x;");
}

// A .rip list is read on from its top to each middle and the bottom: the
// font the top sets is the one the later texts are fitted in, and a line
// of commands goes on into the next template.
TEST(ArtList, ARipListIsReadOnFromTemplateToTemplate) {
  std::vector<CallerFields> callers = {johnQPublic(), johnQPublic()};
  // Equal names leave the kind of line as the only difference: five capitals' room in the top's
  // font holds four W's, but a text line takes five characters.
  callers[0].callerName = callers[1].callerName = "WWWWWWW";
  ListArt art{ArtTemplate::parse("!|Y01000100\r\n!|#"), ArtTemplate::parse("@BBS@|@0000@NAME:5@\r\n"),
              ArtTemplate::parse("!@BBS@|@0000@COUNT:>3@")};
  // The second middle starts a line of the text window; the bottom, a
  // line of commands in the top's font.
  EXPECT_EQ(artListOfCodes(art, ArtForm::rip, board("n"), listCallerArtValues(board(), callers)),
            "!|Y01000100\r\n!|#My\\|BBS|@0000WWWW\r\nMy|BBS|@0000WWWWW\r\n!My\\|BBS|@0000  2");
}

}  // namespace
}  // namespace briskole

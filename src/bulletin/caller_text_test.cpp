#include "bulletin/caller_text.h"

#include <gtest/gtest.h>

#include "bulletin/bulletins.h"

namespace briskole {
namespace {

TEST(Harmless, ControlBytesAndPercentBecomeQuestionMarks) {
  EXPECT_EQ(harmless(std::string("\0\x01\x1a\x1b[2J\x7f", 8)), "????[2J?");
  EXPECT_EQ(harmless("%CL BOB 100%"), "?CL BOB 100?");
  EXPECT_EQ(harmless("\x80\xff Caf\x82 |\\!"), "\x80\xff Caf\x82 |\\!");
}

// A BBS acts on its display codes wherever they stand in a file it shows:
// a caller named "%CL" would clear the next caller's screen.
TEST(Harmless, NoBbsCodeFromAnyCallerTextReachesABulletin) {
  struct Writer {
    const char* name;
    std::string (*write)(const Settings&, const CallerFields&);
  } writers[] = {{"rip", ripBulletin}, {"ans", ansiBulletin}, {"asc", asciiBulletin}};
  std::string CallerFields::*texts[] = {&CallerFields::callerName, &CallerFields::firstName,
                                        &CallerFields::location, &CallerFields::logonTime};
  Settings settings{"My BBS", "LASTON.DAT", "text/lastcall", "n"};
  for (const Writer& w : writers) {
    CallerFields plain;
    plain.newUserYesNo = "Nope";
    plain.newUserWas = "Wasn't";
    plain.centerPad = 9;
    std::string without = w.write(settings, plain);
    for (auto text : texts) {
      CallerFields coded = plain;
      coded.*text = "%CL%PA";
      std::string with = w.write(settings, coded);
      EXPECT_EQ(std::count(with.begin(), with.end(), '%'), std::count(without.begin(), without.end(), '%'))
          << w.name;
      EXPECT_NE(with.find("?CL?PA"), std::string::npos) << w.name;
    }
  }
}

}  // namespace
}  // namespace briskole

#include "bulletin/caller_text.h"

#include <gtest/gtest.h>

#include "bulletin/bulletins.h"
#include "bulletin/list_bulletins.h"

namespace briskole {
namespace {

TEST(Harmless, ControlBytesAndEveryFamilysLeadInsBecomeQuestionMarks) {
  EXPECT_EQ(harmless(std::string("\0\x01\x1a\x1b[2J\x7f", 8)), "????[2J?");
  EXPECT_EQ(harmless("%CL BOB 100%"), "?CL BOB 100?");
  EXPECT_EQ(harmless("|04|20BOB|"), "?04?20BOB?");
  EXPECT_EQ(harmless("@HANGUP@ from @EXEC:x@"), "?HANGUP? from ?EXEC:x?");
  EXPECT_EQ(harmless("`4BOB`7"), "?4BOB?7");
  EXPECT_EQ(harmless("\x80\xff Caf\x82 \\!#$^&*~'\""), "\x80\xff Caf\x82 \\!#$^&*~'\"");
}

// A BBS acts on its display codes wherever they stand in a file it shows:
// a caller named "%CL" would clear the next caller's screen, one named
// "|04|20BOB" paint it red, one named "@HANGUP@" end the next call.
TEST(Harmless, NoBbsCodeFromAnyCallerTextReachesABulletin) {
  struct Writer {
    const char* name;
    std::string (*write)(const Settings&, const CallerFields&);
  } writers[] = {
      {"rip", ripBulletin},
      {"ans", ansiBulletin},
      {"asc", asciiBulletin},
      {"rip list", [](const Settings& s, const CallerFields& f) { return ripList(s, {f}); }},
      {"ans list", [](const Settings& s, const CallerFields& f) { return ansiList(s, {f}); }},
      {"asc list", [](const Settings& s, const CallerFields& f) { return asciiList(s, {f}); }},
  };
  std::string CallerFields::*texts[] = {&CallerFields::callerName, &CallerFields::firstName,
                                        &CallerFields::location, &CallerFields::logonTime};
  Settings settings{"My BBS", "LASTON.DAT", "text/lastcall", "n"};
  for (const Writer& w : writers) {
    CallerFields plain;
    plain.newUserYesNo = "Nope";
    plain.newUserWas = "Wasn't";
    plain.centerPad = 9;
    for (auto text : texts) {
      CallerFields coded = plain;
      coded.*text = "%CL|04\x1b@HANGUP@`4";
      CallerFields shown = plain;
      shown.*text = "?CL?04??HANGUP??4";
      EXPECT_EQ(w.write(settings, coded), w.write(settings, shown)) << w.name;
    }
  }
}

}  // namespace
}  // namespace briskole

#include "bulletin/rip_lines.h"

#include <gtest/gtest.h>

#include "support/rip_scene.h"

namespace briskole {
namespace {

using namespace briskole::testing;

// Commands of 79 bytes and longer as the program writes them, the longest
// values in them: each comes out in lines of at most 79 bytes that a
// terminal joins into the command meant.
TEST(RipLines, LongCommandsGoOnAndJoinAsMeant) {
  std::string pairs;  // the escaped bytes of a caller's text, one after another
  for (int i = 0; i < 60; ++i) pairs += i % 3 == 0 ? "\\\\" : i % 3 == 1 ? "\\!" : "\\|";
  struct Case {
    const char* name;
    std::string rip;
    std::string want;  // empty: only joined and short
  } cases[] = {
      {"79 bytes stay", "!|@0000" + std::string(72, 'x') + "\r\n", "!|@0000" + std::string(72, 'x') + "\r\n"},
      {"80 bytes go on before the last command in reach",
       "!|@0000" + std::string(60, 'x') + "|@0010" + std::string(7, 'y') + "\r\n",
       "!|@0000" + std::string(60, 'x') + "\\\r\n|@0010" + std::string(7, 'y') + "\r\n"},
      {"one long text goes on inside it", "!|@0000" + std::string(150, 'x') + "|#\r\n", ""},
      {"a text of escape pairs is cut between pairs", "!|@0000" + pairs + "|#\r\n", ""},
      {"a pair at the cut moves it", "!|@0000" + std::string(70, 'x') + "\\!\\!" + std::string(10, 'x') + "\r\n",
       "!|@0000" + std::string(70, 'x') + "\\\r\n\\!\\!" + std::string(10, 'x') + "\r\n"},
      {"an escaped backslash before the cut", "!|@0000" + std::string(69, 'x') + "\\\\" + std::string(10, 'x') + "\r\n",
       "!|@0000" + std::string(69, 'x') + "\\\\\\\r\n" + std::string(10, 'x') + "\r\n"},
      {"no part starts with a bare !", "!|@0000" + std::string(71, 'x') + "!" + std::string(10, 'x') + "\r\n",
       "!|@0000" + std::string(70, 'x') + "\\\r\nx!" + std::string(10, 'x') + "\r\n"},
      {"a command already going on", "!|@0000abc\\\r\n" + std::string(100, 'z') + "|#\r\n", ""},
      {"an LF alone is kept", "!|@0000" + std::string(100, 'x') + "\n!|#\n", ""},
      {"no line end at the end", "!|@0000" + std::string(100, 'x'), ""},
      {"the text window's lines are the sysop's", std::string(120, 't') + "\r\n\\" + std::string(90, 'u') + "\r\n",
       std::string(120, 't') + "\r\n\\" + std::string(90, 'u') + "\r\n"},
      {"a list's rows of the widest cells",
       "!|@1O37 -1,234,567|@3G37" + std::string(19, 'W') + "|@7W37" + std::string(16, '\xEC') +
           "|@BO37%1.000|@D837MMMMMMMM|@F837Yep\\!\r\n%PA\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = ripLinesWithin(c.rip);
    if (!c.want.empty()) EXPECT_EQ(out, c.want);
    EXPECT_EQ(joinedRipLines(out), joinedRipLines(c.rip));
    EXPECT_TRUE(ripLongLines(out).empty()) << out;
  }
}

}  // namespace
}  // namespace briskole

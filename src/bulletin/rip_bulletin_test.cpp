#include <gtest/gtest.h>

#include "support/callers.h"
#include "support/rip_scene.h"
#include "bulletin/bulletins.h"

namespace briskole {
namespace {

using namespace briskole::testing;

std::string scene(const std::string& line4, const std::string& line8, const std::string& line9,
                  const std::string& line10) {
  return "\f\r\n"
         "!|1K|*|w0010271610|W00|=00000001|c0D|R0K11H86Y|c0B|S0B02|F695Y0D\r\n"
         "!|R2I15FA2J|S0001|B2J16F92I|c0C|Y09000100|@5A11The Last Caller To|c0D\r\n" +
         line4 +
         "\r\n!|RB22XGR3L|RB245GR4T|BB32YGQ3K|BB346GQ4S|R18459Q4T|R185A9Q5Y\r\n"
         "!|RB25AGR5Y|B19469P4S|B195B9P5X|BB35BGQ5X|c0E|Y01000100|@1E2XWas :\r\n"
         "!|@B72XBPS Rate : |@1D45From :|@B645Caller # :\r\n" +
         line8 + "\r\n" + line9 + "\r\n" + line10 +
         "\r\n!|1B00000201DS0209000B080300000F07000000|1U7369AP6T0000<>Continue<>y\r\n"
         "!|c08|Y02000500|@0K6YCreated by - BRISKOLE v1.20 - By Kestrune|#|#|#\r\n";
}

TEST(RipBulletin, TypicalCallerWithPause) {
  Settings s{"My BBS", "", "", "Y"};
  // The board's name is centred in 24 places, so six letters get 9 blanks before them. The caller
  // number has a blank on either side.
  std::string expected =
      scene("!|Y03000100|@5V1V         My BBS|c09|R182X9Q3L|B192Y9P3K",
            "!|@1F5AWas JOHN a new user?|@B55ALogged On :|c0B",
            "!|@2X2XJOHN Q PUBLIC|@E72X14,400|@DV45 12345 ",
            "!|@3C45Springfield, USA|@7S5AYep\\!|@E85A21:34|Y06000100") +
      "%PA\r\n";
  // The padding comes from the caller's record but the name from the settings, so both must be
  // made from the same board name.
  EXPECT_EQ(ripBulletin(s, johnQPublic(s.bbsName)), expected);
}

TEST(RipBulletin, EmptyRecordAndBoardName) {
  Settings s{"", "", "", "yes"};
  std::string expected = scene("!|Y03000100|@5V1V            |c09|R182X9Q3L|B192Y9P3K",
                               "!|@1F5AWas  a new user?|@B55ALogged On :|c0B",
                               "!|@2X2X|@E72X     0|@DV45 0 ", "!|@3C45|@7S5ANope|@E85A|Y06000100");
  EXPECT_EQ(ripBulletin(s, emptyCaller(s.bbsName)), expected);
}

TEST(RipBulletin, LongestFieldsAreCutToTheirBoxes) {
  Settings s{std::string(24, 'B'), "", "", "n"};
  // A number too wide for its box is not cut: it shows as marks.
  std::string expected = scene("!|Y03000100|@5V1V" + std::string(24, 'B') + "|c09|R182X9Q3L|B192Y9P3K",
                               "!|@1F5AWas NNNNN a new user?|@B55ALogged On :|c0B",
                               "!|@2X2X" + std::string(18, 'N') + "|@E72X******|@DV45**********",
                               "!|@3C45" + std::string(23, 'L') + "|@8H5ANope|@E85A12:34:56|Y06000100");
  EXPECT_EQ(ripBulletin(s, longestCaller(s.bbsName)), expected);
}

TEST(RipBulletin, HostileCallerDataCanNotAddCommands) {
  Settings s{"A|B!\\", "", "", ""};
  std::string expected =
      scene("!|Y03000100|@5V1V          A\\|B\\!\\\\|c09|R182X9Q3L|B192Y9P3K",
            "!|@1F5AWas ?[2J??\\!? a new user?|@B55ALogged On :|c0B",
            "!|@2X2X?[2J??\\!?1K?\\\\ X|@E72X  -300|@DV45-5 ",
            "!|@3C45???c0F?|@8H5ANope|@E85A??[5m\\\\|Y06000100");
  EXPECT_EQ(ripBulletin(s, hostileCaller(s.bbsName)), expected);
}

// Each value within its box, in the triplex font's widths: a value that
// fits keeps the scene's bytes; a longer one is cut where its ink would
// reach the box's edge; the question about a new user ends before the
// answer, which moves to the right of its box for a longer first name.
TEST(RipBulletin, ValuesFitTheirBoxes) {
  struct Case {
    const char* name;
    std::string firstName;
    std::string callerName;
    std::string line8;
    std::string line9;
  } cases[] = {
      {"a short first name", "JOHN", "JOHN Q PUBLIC", "!|@1F5AWas JOHN a new user?|@B55ALogged On :|c0B",
       "!|@2X2XJOHN Q PUBLIC|@E72X14,400|@DV45 12345 "},
      {"the longest first name before the answer", "MARIA", std::string(18, 'N'),
       "!|@1F5AWas MARIA a new user?|@B55ALogged On :|c0B",
       "!|@2X2X" + std::string(18, 'N') + "|@E72X14,400|@DV45 12345 "},
      {"the answer moves over", "MICHAEL", std::string(19, 'N'),
       "!|@1F5AWas MICHAEL a new user?|@B55ALogged On :|c0B",
       "!|@2X2X" + std::string(18, 'N') + "|@E72X14,400|@DV45 12345 "},
      {"a first name cut", "CHRISTOPHER", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
       "!|@1F5AWas CHRISTO a new user?|@B55ALogged On :|c0B",
       "!|@2X2Xiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii|@E72X14,400|@DV45 12345 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallerFields f = johnQPublic();
    f.firstName = c.firstName;
    f.callerName = c.callerName;
    std::string rip = ripBulletin(Settings{"My BBS", "", "", ""}, f);
    EXPECT_NE(rip.find("\r\n" + c.line8 + "\r\n" + c.line9 + "\r\n"), std::string::npos) << rip;
    std::string answerAt = c.firstName.size() <= 5 ? "|@7S5AYep\\!" : "|@8O5AYep\\!";
    EXPECT_NE(rip.find(answerAt), std::string::npos) << rip;
  }
}

// Lines of commands of more than 79 bytes go on after a "\" (see
// rip_lines.h): a name of the narrowest glyph, each escaped, fits its box
// and makes the longest line.
TEST(RipBulletin, ALongLineGoesOn) {
  CallerFields f = johnQPublic();
  f.callerName = std::string(36, '!');
  std::string rip = ripBulletin(Settings{"My BBS", "", "", ""}, f);
  std::string pairs;
  for (int i = 0; i < 35; ++i) pairs += "\\!";
  EXPECT_NE(rip.find("\r\n!|@2X2X" + pairs + "\\\r\n\\!|@E72X14,400"), std::string::npos) << rip;
  for (const std::string& fault : ripLongLines(rip)) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace briskole

/*
 * Checks the text bulletin byte for byte and by its row widths. Expected bulletins are put
 * together from fixed frame lines and four rows that vary by caller, then compared with what
 * asciiBulletin returns for sample callers from the test support code. Other tests change the
 * first name or the time of a sample caller and measure the row that holds it. The board's name
 * goes both to the settings and to the sample caller, because the centring pad in the caller's
 * fields has to suit that name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/failure.h"
#include "support/callers.h"
#include "bulletin/bulletins.h"
#include "support/text.h"

namespace briskole {
namespace {

using namespace briskole::testing;

const std::string kTop = "     \xD6" + std::string(67, '\xC4') + "\xB7\r\n";
const std::string kTitle = "     \xBA" + std::string(24, ' ') + "The Last Caller To" + std::string(25, ' ') + "\xBA\r\n";
const std::string kSeparator = "     \xC7" + std::string(67, '\xC4') + "\xB6\r\n";
const std::string kEmpty = "     \xBA" + std::string(67, ' ') + "\xBA\r\n";
const std::string kBottom = "     \xD3" + std::string(67, '\xC4') + "\xBD\r\n";
const std::string kCredit = "     Created by - BRISKOLE v1.20 - by\xFFKestrune\r\n";
// The end shared by the speed and caller number rows: 8 columns of label, 35 of text, 12 of label
// and 7 of number leave 5 of the 67 inside the frame.
const std::string kRowEnd = "     \xBA\r\n";
// Puts the four varying rows, each with its own line end, among the 13 fixed lines. The pause line
// is left out, so a test that expects one appends it.
std::string frame(const std::string& nameRow, const std::string& wasRow, const std::string& fromRow,
                  const std::string& newUserRow) {
  return "%CL\r\n\r\n\r\n" + kTop + kTitle + nameRow + kSeparator + kEmpty + wasRow + kEmpty + fromRow +
         kEmpty + newUserRow + kEmpty + kBottom + kCredit + "\r\n";
}

TEST(AsciiBulletin, TypicalCallerWithPause) {
  Settings s{"My BBS", "", "", "y"};
  // In the name row the pad of 9, the 6-byte name and 31 blanks fill the 46 columns after the
  // first 21.
  std::string expected =
      frame("     \xBA" + blanks(21) + blanks(9) + "My BBS" + blanks(31) + "\xBA\r\n",
            "     \xBA  Was : JOHN Q PUBLIC" + blanks(22) + "Baud Rate :  14,400" + kRowEnd,
            "     \xBA From : Springfield, USA" + blanks(19) + " Caller # :  12,345" + kRowEnd,
            "     \xBA JOHN Was a new user" + blanks(8) + blanks(3) + "       Time Logged on :  21:34" + blanks(6) +
                "\xBA\r\n") +
      "%PA\r\n";
  EXPECT_EQ(asciiBulletin(s, johnQPublic(s.bbsName)), expected);
}

TEST(AsciiBulletin, EmptyRecordAndBoardName) {
  // None of these values yields the %PA line, not even "yes", while "y" and "Y" do in the
  // neighbouring tests.
  for (const char* pause : {"yes", "n", ""}) {
    Settings s{"", "", "", pause};
    std::string expected =
        frame("     \xBA" + blanks(21) + blanks(12) + blanks(34) + "\xBA\r\n",
              "     \xBA  Was : " + blanks(35) + "Baud Rate :       0" + kRowEnd,
              "     \xBA From : " + blanks(35) + " Caller # :       0" + kRowEnd,
              "     \xBA  Wasn't a new user" + blanks(12) + "       Time Logged on :  " + blanks(11) + "\xBA\r\n");
    EXPECT_EQ(asciiBulletin(s, emptyCaller(s.bbsName)), expected) << pause;
  }
}

TEST(AsciiBulletin, LongestFieldsAnd24ByteBoardName) {
  Settings s{std::string(24, 'B'), "", "", "Y"};
  // A number too wide for its 7-column mask comes out as 12 bytes after a percent sign, and the
  // 36-byte name leaves no blank before "Baud Rate". That row therefore grows by 5 and 1 to 80
  // columns. The first name is cut to 18, which is 24 less the 6 bytes of "Wasn't".
  std::string expected =
      frame("     \xBA" + blanks(21) + std::string(24, 'B') + blanks(22) + "\xBA\r\n",
            "     \xBA  Was : " + std::string(36, 'N') + "Baud Rate : %1.00000E+09" + kRowEnd,
            "     \xBA From : " + std::string(30, 'L') + blanks(5) + " Caller # : %2.14748E+09" + kRowEnd,
            "     \xBA " + std::string(18, 'N') + " Wasn't a new user" + " Time Logged on :  12:34:56" + blanks(3) +
                "\xBA\r\n") +
      "%PA\r\n";
  EXPECT_EQ(asciiBulletin(s, longestCaller(s.bbsName)), expected);
}

TEST(AsciiBulletin, HostileCallerDataIsHarmless) {
  Settings s{"", "", "", ""};
  std::string out = asciiBulletin(s, hostileCaller(s.bbsName));
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\x1a'), std::string::npos);
  EXPECT_EQ(out.find('\x01'), std::string::npos);
  EXPECT_EQ(out.find('\0'), std::string::npos);
  EXPECT_EQ(out.find('\x7f'), std::string::npos);
  // Each control byte becomes one question mark, so the name still counts 14 bytes and the padding
  // holds. The escaped question mark keeps the literal from forming a trigraph.
  EXPECT_NE(out.find("     \xBA  Was : ?[2J?\?!?1K?\\ X" + blanks(35 - 14) + "Baud Rate :    -300" + kRowEnd),
            std::string::npos);
  EXPECT_NE(out.find(" Caller # :      -5"), std::string::npos);
  EXPECT_NE(out.find("Time Logged on :  ??[5m\\" + kRowEnd), std::string::npos);
  // Every line end is one of the bulletin's own: 17 lines.
  std::size_t lines = 0;
  // A line end let through from the caller's texts would raise this count.
  for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 17u);
}

// The time row closes the frame in column 74, as every other row does, for
// every time the record can hold; six bytes are the row as it always was.
TEST(AsciiBulletin, TheTimeRowClosesTheFrameForEveryTimeLength) {
  Settings s{"My BBS", "", "", ""};
  for (std::size_t length = 0; length <= 8; ++length) {
    for (const char* first : {"", "JOHN", "TWELVE_BYTES"}) {
      for (bool isNew : {true, false}) {
        SCOPED_TRACE(std::to_string(length) + " " + first + (isNew ? " new" : " old"));
        CallerFields f = johnQPublic(s.bbsName);
        f.logonTime = std::string(length, '9');
        f.firstName = first;
        f.newUserWas = isNew ? "Was" : "Wasn't";
        std::string out = asciiBulletin(s, f);
        // With an empty time this finds the blank after "Time" instead, which is still in the same
        // row.
        std::size_t end = out.find(f.logonTime + " ", out.find("Time Logged on :  "));
        ASSERT_NE(end, std::string::npos);
        std::size_t lineStart = out.rfind("\r\n", end) + 2;
        std::string row = out.substr(lineStart, out.find("\r\n", end) - lineStart);
        EXPECT_EQ(row.size(), 74u);
        EXPECT_EQ(row.back(), '\xBA');
        if (length == 6) {
          // The last 12 bytes are the six digits, five blanks and the edge; kRowEnd is taken
          // without its line end.
          EXPECT_EQ(row.substr(row.size() - 12), "999999" + std::string(kRowEnd, 0, 6));
        }
      }
    }
  }
}

// The first-name row closes the frame in column 74 for a first name of
// any length, a one-word handle too: up to 12 bytes with the blanks it
// always had, then with fewer, down to one before "Time", then cut.
TEST(AsciiBulletin, TheFirstNameRowClosesTheFrameForEveryFirstName) {
  Settings s{"My BBS", "", "", ""};
  for (std::size_t length = 1; length <= 36; ++length) {
    for (bool isNew : {true, false}) {
      SCOPED_TRACE(std::to_string(length) + (isNew ? " new" : " old"));
      CallerFields f = johnQPublic(s.bbsName);
      f.firstName = std::string(length, 'F');
      f.newUserWas = isNew ? "Was" : "Wasn't";
      std::string out = asciiBulletin(s, f);
      std::size_t start = 0;
      for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
        EXPECT_LE(end - start, 80u);
      }
      std::size_t sentence = out.find(" a new user");
      ASSERT_NE(sentence, std::string::npos);
      std::size_t rowStart = out.rfind("\r\n", sentence) + 2;
      std::string row = out.substr(rowStart, out.find("\r\n", rowStart) - rowStart);
      EXPECT_EQ(row.size(), 74u);
      EXPECT_EQ(row.back(), '\xBA');
      // The room is 24 less the length of "Was" or "Wasn't".
      std::size_t shown = std::min(length, isNew ? std::size_t{21} : std::size_t{18});
      std::string was(f.newUserWas);
      // Both branches give 10 blanks for 12 bytes and "Was"; at 13 bytes it is 9, and from 21 on
      // it stays at 1.
      std::size_t blanks = length <= 12 ? (12 - length) + (6 - was.size()) + 7 : 25 - shown - was.size();
      EXPECT_EQ(row.substr(0, row.find(" Time Logged")),
                "     \xBA " + std::string(shown, 'F') + " " + was + " a new user" + std::string(blanks - 1, ' '));
    }
  }
}

// The blanks after the name are 46 less the pad and the name's length, here far below zero, and
// the call has to throw instead of returning a bulletin.
TEST(AsciiBulletin, OverlongBoardNameFailsOnTheBlankCount) {
  Settings s{std::string(70000, 'B'), "", "", ""};
  EXPECT_THROW(asciiBulletin(s, emptyCaller(s.bbsName)), Failure);
}

}  // namespace
}  // namespace briskole

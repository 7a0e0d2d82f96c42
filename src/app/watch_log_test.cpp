/*
 * Compares whole lines with fixed text, so a changed blank, comma or bracket fails here. Times are
 * passed in as strings or as a filled WallTime, which keeps the results independent of the clock
 * and the zone.
 */
#include "app/watch_log.h"

#include <gtest/gtest.h>

#include "base/platform.h"

namespace briskole {
namespace {

TEST(WatchLog, ThousandsSeparators) {
  // 999 and 1000 lie on either side of the first comma, -123 and -1234 do the same below zero, and
  // INT32_MIN has no positive counterpart in 32 bits, so code that negated the number first would
  // overflow.
  struct Case {
    std::int32_t number;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},          {1000, "1,000"},
               {12345, "12,345"},  {-123, "-123"},        {-1234, "-1,234"},
               {INT32_MAX, "2,147,483,647"},              {INT32_MIN, "-2,147,483,648"}};
  for (const Case& c : cases) EXPECT_EQ(withThousands(c.number), c.text) << c.number;
}

TEST(WatchLog, TheLocalTime) {
  // Day, hour, minute and second have one digit each to show the padding; the fourth value, 3,
  // does not appear in the text.
  WallTime t{2026, 12, 2, 3, 9, 4, 5};
  EXPECT_EQ(logTime(t), "2026-12-02 09:04:05");
}

TEST(WatchLog, Lines) {
  const std::string time = "2026-12-22 21:34:05";
  CallerFields john;
  john.callerName = "JOHN Q PUBLIC";
  john.callerNumber = 12345;
  EXPECT_EQ(updateLine(time, john, {"/home/bbs/text/lastcall.rip", "text/lastcall.ans", "lastcall.asc"}),
            "2026-12-22 21:34:05 JOHN Q PUBLIC, caller 12,345: wrote lastcall.rip, lastcall.ans, lastcall.asc");
  // The names alone, cut as the system cuts paths: a DOS path on Windows.
  const std::string dosPath = "C:\\BBS\\TEXT\\LASTCALL.RIP";
  // The second path has no backslash: on Windows its drive prefix is cut all the same.
  EXPECT_EQ(updateLine(time, john, {dosPath, "D:LASTCALL.ANS"}),
            "2026-12-22 21:34:05 JOHN Q PUBLIC, caller 12,345: wrote " +
                std::string(kPathStyle.isSeparator('\\') ? "LASTCALL.RIP, LASTCALL.ANS" : dosPath + ", D:LASTCALL.ANS"));
  // A caller's name can not steer the terminal the log is read on; its
  // code-page bytes come out as their glyphs.
  CallerFields hostile;
  hostile.callerName = "\x1b[2J\x84LF\n\x7f";
  hostile.callerNumber = -1;
  // Escape, newline and 0x7f give one "?" each, while the printable "[2J" stays.
  EXPECT_EQ(updateLine(time, hostile, {"x.asc"}), "2026-12-22 21:34:05 ?[2J\xC3\xA4LF??, caller -1: wrote x.asc");
  EXPECT_EQ(startLine(time, {"/home/bbs/LASTON.DAT", "briskole.cfg"}),
            "2026-12-22 21:34:05 BRISKOLE v1.20 watching /home/bbs/LASTON.DAT, briskole.cfg");
  // Watched files keep their whole path, with 0x8e converted to two UTF-8 bytes.
  EXPECT_EQ(watchingLine(time, {"\x8e.DAT", "briskole.cfg"}), "2026-12-22 21:34:05 watching \xC3\x84.DAT, briskole.cfg");
  EXPECT_EQ(failureLine(time, ErrorTrap::outputPathBad, "text/x.rip: No such file or directory"),
            "2026-12-22 21:34:05 Can't find the path to your output files.... (text/x.rip: No such file or directory)");
  EXPECT_EQ(failureLine(time, ErrorTrap::settingsMissing, ""),
            "2026-12-22 21:34:05 Can't find BRISKOLE.CFG in the current directory!");
}

}  // namespace
}  // namespace briskole
